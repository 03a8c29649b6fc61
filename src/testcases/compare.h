#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// How a program's output compares with a case's expected output.
//
// By default line by line: blanks (spaces, tabs) at line ends are ignored,
// and so are empty lines at the end and a CR before each LF, so an invisible
// trailing blank or a file saved with CR LF never fails a case. Exact mode
// compares the bytes, and tells when they differ in blanks alone.
struct Comparison {
    bool passed = false;
    bool blanksOnly = false; // exact mode: the bytes differ, but only where the default ignores
    // The first line that differs, one-based; 0 when passed.
    std::size_t line = 0;
    // That line in each text, as compared (blanks at its end cut off unless
    // exact); none past the text's end.
    std::optional<std::string> expectedLine, actualLine;
    // Every line that differs, zero-based, in each text: the lines the
    // other text has not, and those where both differ.
    std::vector<std::size_t> expectedMarks, actualMarks;
};

Comparison compareOutputs(std::string_view expected, std::string_view actual, bool exact);

// Where they differ, for the user: "line 3 differs: expected 7, got 8";
// "line 3 differs only in blanks" for a difference in blanks alone. Empty
// when passed.
std::string differenceText(const Comparison &comparison);

} // namespace kestova
