#pragma once
// The resident compiler's rules: which javac its helper stands in for,
// which compiles it runs exactly as that javac, and how one is asked for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The compiler's helper: a jar of ours, built from the Java sources beside
// this file and installed under share/kestova/.
inline constexpr std::string_view compilerJarName = "kestova-compiler.jar";

// The `java` of the JDK whose javac `compiler` is (a compile's argv[0],
// looked up on `pathVariable` when it holds no '/'), after links: the javac
// of a JDK's bin directory beside a java, in a JDK image (lib/modules).
// Nothing for anything else (a stand-in, a script, a JRE), which runs as
// the program it is.
std::optional<std::string> jdkJava(const std::string &compiler, std::string_view pathVariable);

// The helper's command line: a small heap, the JDK's shared classes, the
// client compiler, and javac's own classes opened to it.
std::vector<std::string> compilerHelperCommand(const std::string &java, const std::string &jar);

// What a JVM started in this environment takes from its locale: the name
// its messages' locale comes from and the codeset it encodes in. Both are
// those of "C" when the environment names a locale that is not installed.
struct JvmLocale {
    std::string messages; // e.g. "de_DE.UTF-8", "C"
    std::string codeset;  // nl_langinfo(CODESET), e.g. "UTF-8", "ANSI_X3.4-1968"
};
JvmLocale environmentLocale();

// Whether the helper runs javac with `arguments` (argv less the javac
// program) exactly as the javac program would: not when an option goes to
// the JVM (-J...), nor when the environment tells the program's JVM more
// (JAVA_TOOL_OPTIONS, _JAVA_OPTIONS: it says so on standard error).
bool helperRunsExactly(const std::vector<std::string> &arguments);

// The fields of a "compile" request (after its id) for `arguments` in
// `workingDirectory` (absolute).
std::vector<std::string> compileFields(const std::vector<std::string> &arguments, const std::string &workingDirectory,
                                       const JvmLocale &locale);

} // namespace kestova
