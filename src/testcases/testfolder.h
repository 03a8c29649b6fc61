#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// A source's test cases live in a folder beside it: Hello.java has
// Hello.tests/, holding pairs NAME.in (the input) and NAME.out or NAME.ans
// (the expected output). Plain files, byte for byte.

// The largest case file read; anything bigger is refused before a byte is
// read, as a run's output is cut at the same size.
inline constexpr std::size_t caseFileLimit = std::size_t(16) << 20;

struct TestCase {
    std::string name;         // NAME, as the files are called
    std::string inputPath;    // FOLDER/NAME.in
    std::string expectedPath; // FOLDER/NAME.out, else NAME.ans; empty when there is neither
    // Why the case cannot run, for its row ("1.in is a directory, not a
    // regular file."); empty when it can.
    std::string problem;
};

struct TestFolder {
    std::string path;
    bool exists = false;
    // Why the folder cannot be read, for the summary line; empty when it can
    // (or simply does not exist yet).
    std::string problem;
    std::vector<TestCase> cases; // in natural order of their names
};

// FOLDER of the source's test cases: the source's name without its
// extension, then ".tests", in the source's directory.
std::string testFolderOf(std::string_view source);

// Names in natural order: runs of digits compare as numbers ("2" before
// "10"), the rest byte by byte.
bool naturalLess(std::string_view a, std::string_view b);

// Lists the folder's cases. Only names are looked at, and each entry's kind
// and size: nothing is opened, so a FIFO or a huge file costs nothing.
TestFolder readTestFolder(const std::string &folder);

// A case file's bytes. Throws KvError with the user's message for anything
// but a regular file of at most caseFileLimit bytes, or when it cannot be
// read.
std::string readCaseFile(const std::string &path);

// A name for a new case: one more than the largest number among the cases'
// names ("1" when none is a number), and the next one again while a file of
// the folder has that name, so that a new case overwrites nothing.
std::string nextCaseName(const TestFolder &folder);

} // namespace kestova
