#pragma once
// What a check of a Java document is: whether it runs, the compiler options
// it runs with, and what its reply shows.
#include "build/compilecommand.h"
#include "diagnostics/diagnostic.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// From this many bytes on a document is not checked: its text would cross
// to the helper at every pause in typing.
inline constexpr std::size_t checkedBytesLimit = std::size_t(4) << 20;

inline constexpr std::string_view checkOffText = "Check: off for this file";

// The status bar's count of a check's errors: "Check: 2 errors",
// "Check: 1 error", "Check: no errors".
std::string checkStatusText(std::size_t errors);

// What the helper is asked to check: the document's text as it stands in
// the editor, under its file's name, read as the compile reads the file.
struct CheckRequest {
    std::string file;     // absolute
    std::string encoding; // the one the compile names (its last -encoding): how the text's bytes are read
    std::string text;
    // javac's options: the compile's own (the source root on the source
    // path among them), less those for the launcher alone, relative paths
    // made absolute, the output directory on the class path so that
    // compiled classes are found.
    std::vector<std::string> options;
};

// The check of `text`, the document captioned `caption`, whose compile is
// `compile`; relative names are taken from `currentDirectory`, the
// program's own. `classPathVariable` is the CLASSPATH value (null when
// unset), which javac takes when the options name no class path, and else
// the compile's working directory.
CheckRequest checkRequest(const CompileCommand &compile, std::string_view currentDirectory, std::string_view caption,
                          std::string text, const char *classPathVariable);

// Whether the options ask javac for warnings: an -Xlint other than
// -Xlint:none, -deprecation, or -Werror, which fails the compile on them.
// Only then does a check show its warnings.
bool asksForWarnings(const std::vector<std::string> &options);

// What a check shows of what javac printed: the messages about the checked
// file, read as a compile's are, less the warnings when the options did not
// ask for them; and its errors: those among them and those about no file (an
// option, -Werror). Messages about other files are their own editors'.
struct CheckResult {
    std::vector<Diagnostic> marks;
    std::size_t errors = 0;
};
CheckResult checkResult(std::string_view printed, const CheckRequest &request);

} // namespace kestova
