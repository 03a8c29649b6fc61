#pragma once
#include <string>

namespace kestova {

// A message that points into a source file: a compiler's error or warning,
// or a frame of a program's stack trace. Output windows tie such messages to
// their lines so the user can go from a message to the source.
enum class Severity { Error, Warning };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string file;  // the source file, as printed or as found on disk
    long line = 0;     // one-based
    long column = 0;   // one-based, counted as the line:column panel counts; 0 when unknown
    std::string message;

    bool operator==(const Diagnostic &) const = default;
};

} // namespace kestova
