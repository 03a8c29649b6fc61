#pragma once
#include "output/frames.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestova {

// A piece of the transcript: its text, ending in a line break, and whether
// it is shown as an error (dark red, as a run window shows standard error).
struct Shown {
    std::string text;
    bool error = false;
    bool operator==(const Shown &) const = default;
};

// What the transcript shows for one of the helper's events: "x ==> 41",
// "created method twice(int)", a compile error with the snippet's line and
// a caret under the column, an exception with its trace, what a snippet
// printed, "Stopped.", the engine's end. Nothing for the frames that are
// no event (ready, accepted, done, ...).
std::optional<Shown> shownFor(const Frame &event);

// The input as the transcript echoes it: "> " before its first line, two
// blanks before each further one, a line break at the end.
std::string echoedInput(std::string_view input);

// Lines of our own.
inline constexpr std::string_view resetAfterCompile = "Reset: the program was compiled again.\n";
inline constexpr std::string_view resetByUser = "Reset: a new engine.\n";

// The helper's process ended while we did not ask it to.
std::string helperEndedText(bool signaled, int code);
// The helper could not be started, or said it cannot work: `java` is what
// it was started with.
std::string helperFailedText(std::string_view java, std::string_view why);

// An input longer than this is refused with a line that says so, and stays
// in the input field.
inline constexpr std::size_t maxInputBytes = 256 * 1024;
std::string inputTooLongText(std::size_t bytes);

} // namespace kestova
