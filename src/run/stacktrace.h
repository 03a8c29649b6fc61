#pragma once
// Java stack traces in a run's output: their lines, their frames, and the
// sources those point at.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestova {

// One frame of a Java stack trace: "\tat a.b.Cls.method(Cls.java:12)".
struct StackFrame {
    std::string className; // a.b.Cls, or a.b.Cls$Inner
    std::string method;
    std::string file; // Cls.java
    long line = 0;    // one-based
};

// The frame a line of a program's output shows, or none: a frame without a
// file and line ("Native Method", "Unknown Source") is none, and so is one
// whose class or method name has an empty part ("..etc.X.m"), which no
// compiler writes and which would name a place outside every root. A
// module or class loader before the class ("java.base/java.util.List",
// "app//a.B") is dropped.
std::optional<StackFrame> parseStackFrame(std::string_view line);

// Whether the line starts a stack trace or a link of its chain:
// `Exception in thread "main" ...` or `Caused by: ...`.
bool isTraceHeader(std::string_view line);

// Where the frame's file is: beside the running source, or under one of the
// roots (the source root, then the class path's directories) in the
// directory of the frame's package, the first root that has it. Empty when
// it is in none, as for the JDK's own classes: a frame never leads outside.
std::string findFrameSource(const StackFrame &frame, std::string_view sourceDirectory,
                            std::span<const std::string> roots);

} // namespace kestova
