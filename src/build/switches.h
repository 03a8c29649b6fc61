#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The compiler switches in their one order: the order of the check boxes in
// the options dialog, of the switches on the compiler's command line and of
// the words in the stored CompilerOptions value.
inline constexpr std::array<std::string_view, 8> switchCaptions = {
    "g", "O", "debug", "depend", "nowarn", "verbose", "nowrite", "deprecation"};

// One switch check box: its caption is the switch word, given bare.
struct SwitchBox {
    std::string caption;
    bool checked = false;
};

// The eight boxes of the switch table, none ticked.
std::vector<SwitchBox> makeSwitchBoxes();

// The stored CompilerOptions value: the captions of the ticked boxes, in box
// order, one blank between; empty when nothing is ticked.
std::string OptionsText(std::span<const SwitchBox> boxes);

// Ticks every box whose caption is one of the value's words, ignoring ASCII
// case. Words are split at the blank (code 32) alone. Never unticks a box;
// words that name no box are ignored.
void ApplyOptionsText(std::string_view value, std::span<SwitchBox> boxes);

// The switch text as the user sees it: "-caption" for each ticked box, then
// "-d DIR" and "-classpath CP" when those are not empty, one blank between,
// values as they stand (not trimmed, not quoted).
std::string CompilerSwitches(std::span<const SwitchBox> boxes, std::string_view directoryPath,
                             std::string_view classPath);

// The same switches as the compiler receives them: each switch, "-d", the
// directory, "-classpath" and the class path each one argument, so a path
// with blanks stays one argument.
std::vector<std::string> compilerSwitchArguments(std::span<const SwitchBox> boxes, std::string_view directoryPath,
                                                 std::string_view classPath);

// The name between double quotes when it holds a blank, else the name as it is.
std::string QuoteIfSpaced(std::string_view name);

// The compiler program in the directory `javaPath`, with one "/" between;
// the bare "javac" (found on PATH) when the directory is empty.
std::string compilerFileName(std::string_view javaPath);

// The options dialog's check of its compiler path: nothing when an empty path
// or a regular file compilerFileName(javaPath) (or a link to one) exists,
// otherwise the message to show ("Error!: Unable to find Java Compiler:"
// followed by that file name).
std::optional<std::string> compilerPathProblem(std::string_view javaPath);

} // namespace kestova
