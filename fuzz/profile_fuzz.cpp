// Feeds arbitrary bytes to the settings file's text rules and checks what
// must hold whatever the bytes: a written value reads back, writing it again
// changes nothing, and no other key's value moves.
//
// Input layout (FuzzedDataProvider): section, key and value as strings ended
// by a backslash and one more character ("Setup\\\nHeight\\\n640\\\n"),
// then the settings text itself.
#include "settings/profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdexcept>
#include <string>

using namespace kestova;

namespace {

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkIntegers(const std::string &text)
{
    // The default shows only when the text is no number.
    const int a = profileInteger(text, 1);
    const int b = profileInteger(text, 2);
    require(a == b || (a == 1 && b == 2), "the default is used only for a text that is no number");
    if (a == b)
        require(profileInteger(std::to_string(a), ~a) == a, "a read number reads back from its decimal text");

    const int n = static_cast<int>(std::hash<std::string>{}(text));
    char buf[32];
    require(profileInteger(std::to_string(n), ~n) == n, "decimal text");
    std::snprintf(buf, sizeof buf, "$%X", static_cast<unsigned>(n));
    require(profileInteger(buf, ~n) == n, "$ hexadecimal text");
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(n));
    require(profileInteger(buf, ~n) == n, "0x hexadecimal text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(64);
    const std::string key = in.ConsumeRandomLengthString(64);
    const std::string value = in.ConsumeRandomLengthString();
    const std::string text = in.ConsumeRemainingBytesAsString();

    checkIntegers(value);

    std::string written;
    try {
        written = profileWithValue(text, section, key, value);
    } catch (const std::invalid_argument &) {
        // Names that could not be found again are refused; looking them up must still be safe.
        (void)profileLookup(text, section, key);
        return 0;
    }
    const std::string stored = value.substr(0, value.find_first_of("\r\n"));
    require(profileLookup(written, section, key) == stored, "the written value reads back");
    require(profileWithValue(written, section, key, value) == written, "writing the same value again changes nothing");
    // A value never brings a line end of its own: replacing keeps the count,
    // adding a key or a section adds only the lines of their own.
    const auto lineEnds = [](const std::string &s) {
        return std::count_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
    };
    const auto added = lineEnds(written) - lineEnds(text);
    if (profileLookup(text, section, key))
        require(added == 0, "replacing a value adds no line end");
    else
        require(added >= 1 && added <= 4, "adding a key adds only its own lines");

    const std::string sections[] = {section, "Setup", "options", ""};
    const std::string keys[] = {key, "Height", "k", ""};
    for (const std::string &s : sections) {
        for (const std::string &k : keys) {
            if (equalsIgnoringAsciiCase(s, section) && equalsIgnoringAsciiCase(k, key))
                continue;
            require(profileLookup(written, s, k) == profileLookup(text, s, k), "other keys keep their values");
        }
    }
    return 0;
}
