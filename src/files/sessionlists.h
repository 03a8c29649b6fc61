#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The lists kept from one run to the next beside the settings: the editor
// windows open at Exit ([Session] Files) and the files opened last
// ([Recent] Files). Each is one settings value of words as a shell splits
// them, so a name may hold any character but a line end (a settings value
// cannot hold one; such a name is left out).

inline constexpr std::size_t recentFilesKept = 10;

// An editor window to open again: its file and the line of its caret (from 1).
struct SessionFile {
    std::string path;
    long long line = 1;

    bool operator==(const SessionFile &) const = default;
};

// Each file as two words, its name then its caret line.
std::string sessionText(const std::vector<SessionFile> &files);
// What sessionText wrote; a line that is no number above 0 reads as 1, and a
// last name without a line is kept at line 1.
std::vector<SessionFile> sessionFiles(std::string_view text);

std::string recentText(const std::vector<std::string> &files);
std::vector<std::string> recentFiles(std::string_view text);

// The recent list once `opened` was opened: it goes first, its older entry
// goes, and the list keeps recentFilesKept names at most.
std::vector<std::string> withRecent(std::vector<std::string> recent, const std::string &opened);

} // namespace kestova
