#pragma once
// The rules of Go to Line: reading a place, and fitting it to a document.
#include <string>
#include <string_view>

namespace kestova {

// A place the Go to Line dialog asks for: a one-based line and column.
struct LinePlace {
    long long line = 1;
    long long column = 1;
};

// Reads "LINE" or "LINE:COLUMN" (blanks around the numbers allowed). On a
// refusal `why` says in a few words what is wrong and false is returned.
bool parseLinePlace(std::string_view text, LinePlace &place, std::string &why);

// The place clamped to a document of `lineCount` lines (at least 1): a line
// past the end is the last line.
LinePlace clampToLines(LinePlace place, long long lineCount);

} // namespace kestova
