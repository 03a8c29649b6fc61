/*
 * Turns what the user typed into a line and column, then fits the line to the document.
 * parseLinePlace splits the text at its first colon and has readPositive check each half. The
 * caller's place is written only once both halves have passed.
 */
#include "editor/gotoline.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kestova {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A positive decimal number; an oversized one is read as the largest, since
// past the end means the last line anyway.
bool readPositive(std::string_view text, const char *what, long long &value, std::string &why)
{
    text = trimmed(text);
    if (text.empty()) {
        why = std::string("Enter a ") + what + " number.";
        return false;
    }
    // Must come before from_chars, which would stop at the first non-digit and take "12x" as 12.
    // It also refuses signs and blanks inside the number.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        why = std::string("The ") + what + " must be a number.";
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // On overflow from_chars leaves value untouched, so without this a number of 30 digits would
    // keep the initial 1 and lead to the first line.
    if (error == std::errc::result_out_of_range)
        value = std::numeric_limits<long long>::max();
    if (value < 1) {
        why = std::string("The ") + what + " must be 1 or more.";
        return false;
    }
    return true;
}

} // namespace

bool parseLinePlace(std::string_view text, LinePlace &place, std::string &why)
{
    // Without a colon, substr takes the whole text and the column stays 1. "12:" is refused for
    // its empty column, "3:4:5" because "4:5" is not all digits.
    const auto colon = text.find(':');
    LinePlace read;
    if (!readPositive(text.substr(0, colon), "line", read.line, why))
        return false;
    if (colon != std::string_view::npos && !readPositive(text.substr(colon + 1), "column", read.column, why))
        return false;
    place = read;
    return true;
}

LinePlace clampToLines(LinePlace place, long long lineCount)
{
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires; the
    // column is left as given.
    place.line = std::clamp(place.line, 1LL, std::max(lineCount, 1LL));
    return place;
}

} // namespace kestova
