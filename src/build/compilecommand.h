#pragma once
// The compile's command line, from the Java options and the document.
#include "build/switches.h"
#include "editor/textprobe.h"
#include "run/sourceroot.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// What the Java options say about compiling.
struct CompileOptions {
    std::string javaPath;      // the compiler's directory; empty for javac on PATH
    std::string directoryPath; // -d; empty for none
    std::string classPath;     // -classpath; empty for none
    std::vector<SwitchBox> switches;
    // More words for javac, after the switches above, as a shell splits them.
    std::string moreSwitches{};
};

// A list of javac's arguments in a private temporary file, which javac reads
// when given "@" and its name: for file lists longer than a command line
// may be. The file goes with the object, or at remove().
class ArgumentFile {
public:
    explicit ArgumentFile(const std::vector<std::string> &arguments);
    ~ArgumentFile();
    ArgumentFile(const ArgumentFile &) = delete;
    ArgumentFile &operator=(const ArgumentFile &) = delete;
    const std::string &name() const { return m_name; }
    void remove();

private:
    std::string m_name;
};

// One compile as it is started and shown.
struct CompileCommand {
    std::vector<std::string> argv; // the compiler, its switches, the source files
    std::string shownName;         // the source (or the root) as captions and the verdict name it
    // Where the compiler runs: the source root, so that javac finds the
    // classes of the program from there, as the run does.
    std::string workingDirectory;
    // The compile as a command line to paste into a terminal: argv quoted
    // as a shell reads it, after a cd to the working directory.
    std::string shownCommand;
    // The files' list javac reads, when there were too many names for its
    // command line; the caller keeps it until the compile has ended.
    std::shared_ptr<ArgumentFile> argumentFile;
};

// The compile of the document captioned `caption`, whose source root is
// `root`. The source file is given by the caption when that is absolute,
// else as named from the root. A compiler directory that is relative is
// taken from `currentDirectory`, the program's own, since the compiler
// starts in another. javac is told the encoding the document is shown in,
// so that what it compiles is what the user sees, and is given the root as
// its source path, unless the user's switches name one.
CompileCommand compileCommand(const CompileOptions &options, std::string_view caption, const SourceRoot &root,
                              std::string_view currentDirectory, SourceEncoding encoding);

// The compile of every file of `files` (absolute, under `root`) in one
// javac call, as compileCommand compiles one; the files are named from the
// root, through an ArgumentFile when their names pass argumentFileAbove bytes.
CompileCommand compileAllCommand(const CompileOptions &options, const std::string &root,
                                 const std::vector<std::string> &files, std::string_view currentDirectory,
                                 SourceEncoding encoding);

// Far below the smallest limit Linux sets on a program's arguments and
// environment together (128 KiB), leaving room for a long environment.
inline constexpr std::size_t argumentFileAbove = 64 * 1024;

} // namespace kestova
