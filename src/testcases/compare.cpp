#include "testcases/compare.h"

#include <algorithm>

namespace kestova {
namespace {

// Lines split at LF; a last line break ends the last line and starts none.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines as the default compares them: blanks and a CR at their ends
// cut off, then empty lines at the end dropped.
std::vector<std::string_view> lenientLines(std::string_view text)
{
    std::vector<std::string_view> lines = linesOf(text);
    for (std::string_view &line : lines)
        line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Fills in where the lines differ; false when they do not.
bool findDifferences(const std::vector<std::string_view> &expected, const std::vector<std::string_view> &actual,
                     Comparison &result)
{
    const std::size_t count = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < count; ++i) {
        const bool inExpected = i < expected.size(), inActual = i < actual.size();
        if (inExpected && inActual && expected[i] == actual[i])
            continue;
        if (result.line == 0) {
            result.line = i + 1;
            if (inExpected)
                result.expectedLine = std::string(expected[i]);
            if (inActual)
                result.actualLine = std::string(actual[i]);
        }
        if (inExpected)
            result.expectedMarks.push_back(i);
        if (inActual)
            result.actualMarks.push_back(i);
    }
    return result.line != 0;
}

// A line as the message names it: cut short when long, never inside a
// UTF-8 character.
std::string shown(const std::optional<std::string> &line)
{
    if (!line)
        return "nothing";
    std::string_view text = *line;
    if (text.ends_with('\r'))
        text.remove_suffix(1); // compared in exact mode, but no sight to show
    if (text.empty())
        return "an empty line";
    constexpr std::size_t most = 40;
    if (text.size() <= most)
        return std::string(text);
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

} // namespace

Comparison compareOutputs(std::string_view expected, std::string_view actual, bool exact)
{
    Comparison result;
    const auto lenientExpected = lenientLines(expected), lenientActual = lenientLines(actual);
    if (!exact) {
        result.passed = !findDifferences(lenientExpected, lenientActual, result);
        return result;
    }
    if (expected == actual) {
        result.passed = true;
        return result;
    }
    result.blanksOnly = lenientExpected == lenientActual;
    auto rawExpected = linesOf(expected), rawActual = linesOf(actual);
    // Texts that differ only in their last line break differ on their last line.
    if (rawExpected == rawActual) {
        const std::size_t last = rawExpected.empty() ? 0 : rawExpected.size() - 1;
        result.line = last + 1;
        result.expectedLine = result.actualLine = std::string(rawExpected.empty() ? "" : rawExpected[last]);
        result.expectedMarks = result.actualMarks = {last};
        return result;
    }
    findDifferences(rawExpected, rawActual, result);
    return result;
}

std::string differenceText(const Comparison &comparison)
{
    if (comparison.passed)
        return {};
    const std::string where = "line " + std::to_string(comparison.line) + " differs";
    if (comparison.blanksOnly)
        return where + " only in blanks";
    return where + ": expected " + shown(comparison.expectedLine) + ", got " + shown(comparison.actualLine);
}

} // namespace kestova
