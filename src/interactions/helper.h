#pragma once
#include "run/runplan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The interactions engine's helper: a jar of ours, built from the Java
// sources beside this file and installed under share/kestova/.
inline constexpr std::string_view helperJarName = "kestova-interactions.jar";

// Where a helper's jar is looked for, in order: under the share directory
// beside the program's own (PROGRAMDIR/../share/kestova, the installed
// layout, for any prefix), then in the build tree's share directory.
std::vector<std::string> helperJarPlaces(std::string_view programDirectory, std::string_view buildShareDirectory,
                                         std::string_view jarName = helperJarName);
// The first of those that is a file.
std::optional<std::string> findHelperJar(std::string_view programDirectory, std::string_view buildShareDirectory,
                                         std::string_view jarName = helperJarName);

// The helper's command line: `java` with our options, the jar and its class.
std::vector<std::string> helperCommand(const std::string &java, const std::string &jar);

// The `java` the helper starts with: beside the configured compiler (the
// Compiler Path field), else on `pathVariable`. Throws KvError saying where
// it looked when there is none.
std::string helperJava(std::string_view compilerDirectory, std::string_view pathVariable);

// The engine's class path: where the active source's classes go (the run's
// class path: the output directory, else the source root), then the Class
// Path field. Without a source that can run (none, or no class name), the
// Class Path field alone.
std::string interactionsClassPath(const std::optional<RunSettings> &activeSource, std::string_view classPathField);

// The sources of a program whose classes are in the unnamed package: the
// .java files beside `sourceFile` (itself included) that declare no package,
// in name order; none when `sourceFile` declares one or cannot be read. The
// engine's snippets live in a package, from where no class of the unnamed
// package can be named, so the engine takes in these sources instead.
std::vector<std::string> unnamedPackageSources(const std::string &sourceFile);

// Whether `directory` is one of the class path's entries.
bool onClassPath(std::string_view classPath, std::string_view directory);

} // namespace kestova
