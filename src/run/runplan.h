#pragma once
// The plan of a run in the output window: the launcher, the class and its
// directories, whether it must be compiled first, and how its end is told.
#include "base/errors.h"
#include "output/processjob.h"
#include "run/sourceroot.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The java launcher for a run: the Interpreter field's first word when that
// names a `java` launcher (its last path part is "java") that can be found,
// else `java` in the compiler's directory when it is there, else `java` on
// `pathVariable` (a PATH value). The rest of the field's words come after
// it as the launcher's own options, as the Interpreter command passes them.
// Throws KvError with the user's message when no launcher is found.
// The program as posix_spawnp would find it: a name holding a '/' as it
// stands, any other on the PATH.
std::optional<std::string> findProgram(const std::string &name, std::string_view pathVariable);

std::vector<std::string> javaLauncher(std::string_view interpreterField, std::string_view compilerDirectory,
                                      std::string_view pathVariable);

struct RunSettings {
    std::string source;          // the editor window's caption
    std::string interpreter;     // the Interpreter field
    std::string compilerPath;    // the Compiler Path field (JavaPath)
    std::string outputDirectory; // the Directory Path field: javac's -d
    std::string classPath;       // the Class Path field
    std::string pathVariable;    // the PATH to look `java` up on
    int maxOutputMB = 0;         // the MaxRunOutputMB setting
};

// What a run starts, and where the compile puts the class it runs.
struct RunPlan {
    std::vector<std::string> argv;
    std::string workingDirectory; // the source's directory; empty keeps ours
    std::string className;        // with its package: a.b.Name
    std::string classFile;        // the compiled class, as the compile writes it
    std::string sourceRoot;       // the directory the source's package starts in
    // Where a stack frame's source is looked for, in order: the source root,
    // then the class path's entries, each made absolute.
    std::vector<std::string> sourceRoots;
    std::string classPath; // what java's -classpath gets
    // How many bytes of its output the run's window keeps: maxOutputMB
    // megabytes (MiB), or the setting's default when that is below 1 or
    // above maxOutputMBLimit. A plan not made by planRun keeps all.
    std::size_t outputLimit = SIZE_MAX;
};

inline constexpr int maxOutputMBLimit = 1 << 20;

// Plans the run of a source: `package a.b;` runs as a.b.Name with the
// source root (see sourceRootOf) on the class path, or the output directory
// when one is set, then the Class Path field, relative entries of both read
// from the source root as the compile reads them; the working directory is
// the source's. The
// source's package is read from its file; a file that cannot be read has
// none. Throws KvError with the user's message when the source's name is no
// class name or no launcher is found.
RunPlan planRun(const RunSettings &settings);

// True when the class file is missing or older than the source, so that the
// source must be compiled before it runs.
bool needsCompile(const std::string &source, const std::string &classFile);

// Whether a compiled class declares a method named main. Unknown when the
// file cannot be read or parsed, and when the class declares none but
// extends another class, which may declare one for it.
enum class MainMethod { Declared, Missing, Unknown };
MainMethod findMainMethod(const std::string &classFile);

// "SIGSEGV" for 11; "SIG" and the number for a signal without a name.
std::string signalName(int signal);

// The caption of a run's window once the program `name` has ended: "NAME
// exited with code N", "NAME was stopped" or "NAME ended by signal N
// (SIGNAME)".
std::string runEndText(std::string_view name, const ExitStatus &status);

// The same for the status bar, with the run time: "... after 1.25 s".
// A run stopped because memory for its output ran out: "NAME was stopped:
// out of memory".
std::string runEndStatus(std::string_view name, const ExitStatus &status, std::chrono::nanoseconds took);

// The line over a run's output once its oldest lines have made way:
// "Earlier output dropped: 1,234,567 lines" ("1 line" for one).
std::string droppedOutputText(std::size_t lines);

} // namespace kestova
