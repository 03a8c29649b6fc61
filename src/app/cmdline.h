#pragma once
// The command line: the version it reports and what its arguments ask for.
#include <string>
#include <vector>

namespace kestova {

// The version the About box and --version show.
inline constexpr const char *programVersion = "1.0b";

// What the command line asks for.
struct CommandLine {
    enum class Action { Start, Help, Version, Refuse };
    Action action = Action::Start;
    std::string file;    // the file to open at start, empty for none
    std::string message; // what Help, Version and Refuse print
};

// Reads the program's arguments (the program name first). "--help" and
// "--version" win wherever they stand before "--"; the first other argument
// names the file to open; after "--" every argument is a file name, so a
// name starting with '-' opens as `kestova -- NAME`. Any other argument
// starting with '-' is refused with a word why.
CommandLine parseCommandLine(const std::vector<std::string> &arguments, const std::string &version);

} // namespace kestova
