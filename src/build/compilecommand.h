#pragma once
// The compile's command line, from the Java options and the document.
#include "build/switches.h"
#include "editor/textprobe.h"
#include "run/sourceroot.h"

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

// One compile as it is started and shown.
struct CompileCommand {
    std::vector<std::string> argv; // the compiler, its switches, the source file
    std::string shownName;         // the source as captions and the verdict name it
    // Where the compiler runs: the source file's directory, so that it finds
    // the file's neighbours; empty (the program's own) for a caption without "/".
    std::string workingDirectory;
    // The compile as a command line to paste into a terminal: argv quoted
    // as a shell reads it, after a cd to the working directory when there is one.
    std::string shownCommand;
};

// The compile of the document captioned `caption`. The source file is given
// by the caption when that names it from the working directory too (an
// absolute path, or a bare name), else by its name part. A compiler directory
// that is relative is taken from `currentDirectory`, the program's own, since
// the compiler starts in another. javac is told the encoding the document is
// shown in, so that what it compiles is what the user sees.
CompileCommand compileCommand(const CompileOptions &options, std::string_view caption,
                              std::string_view currentDirectory, SourceEncoding encoding);

} // namespace kestova
