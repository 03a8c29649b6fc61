/*
 * Turns the open windows and the recent files into single lines of shell words and back. Writing
 * goes through shellCommandLine and reading through splitShellWords, and names with a line end are
 * dropped before writing. No state is kept here: the caller passes a list or text in and takes the
 * result.
 */
#include "files/sessionlists.h"

#include "base/shellwords.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace kestova {
namespace {

bool storable(std::string_view name)
{
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

std::string sessionText(const std::vector<SessionFile> &files)
{
    std::vector<std::string> words;
    for (const SessionFile &file : files) {
        if (!storable(file.path))
            continue;
        words.push_back(file.path);
        // A caret line below 1 is written as 1, so every name is followed by a number the reader
        // accepts.
        words.push_back(std::to_string(std::max(file.line, 1LL)));
    }
    return shellCommandLine(words);
}

std::vector<SessionFile> sessionFiles(std::string_view text)
{
    const std::vector<std::string> words = splitShellWords(text);
    std::vector<SessionFile> files;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        SessionFile file{words[i], 1};
        if (i + 1 < words.size()) {
            const std::string &number = words[i + 1];
            long long line = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
            if (error == std::errc() && end == number.data() + number.size() && line > 0)
                file.line = line;
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::string recentText(const std::vector<std::string> &files)
{
    std::vector<std::string> kept;
    std::copy_if(files.begin(), files.end(), std::back_inserter(kept), storable);
    return shellCommandLine(kept);
}

std::vector<std::string> recentFiles(std::string_view text)
{
    std::vector<std::string> files = splitShellWords(text);
    // The front of the list is kept, which is where withRecent puts the newest name.
    if (files.size() > recentFilesKept)
        files.resize(recentFilesKept);
    return files;
}

std::vector<std::string> withRecent(std::vector<std::string> recent, const std::string &opened)
{
    std::erase(recent, opened);
    recent.insert(recent.begin(), opened);
    if (recent.size() > recentFilesKept)
        recent.resize(recentFilesKept);
    return recent;
}

} // namespace kestova
