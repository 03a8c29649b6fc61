/*
 * Turns the helper's frames, the user's input and the window's own notices into transcript text.
 * shownFor picks the wording by a frame's name and reads its fields by position, while withBreak
 * and caretLine shape the parts. The functions keep no state between calls, so they can be called
 * in whatever order.
 */
#include "interactions/transcript.h"

#include <cstdlib>

namespace kestova {
namespace {

// Adds a line break only where one is lacking: "a" and "a\n" both give "a\n", and an empty text
// gives a lone break.
std::string withBreak(std::string text)
{
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

// A snippet's line and a caret under the character `column` counts (code
// points, a tab kept as a tab so that the caret lines up however tabs are
// shown).
std::string caretLine(std::string_view line, std::size_t column)
{
    // For the line "\tab" and column 2 this gives a tab, a blank and the caret, which lands under
    // the b. A column past the end puts the caret just after the last character.
    std::string caret;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size() && seen < column; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c & 0xC0) == 0x80)
            continue; // inside a character
        caret += c == '\t' ? '\t' : ' ';
        ++seen;
    }
    return caret + "^\n";
}

} // namespace

std::optional<Shown> shownFor(const Frame &e)
{
    const auto &f = [&e](std::size_t i) -> const std::string & { return e.field(i); };
    if (e.name == "out")
        return Shown{f(0), false};
    if (e.name == "err")
        return Shown{f(0), true};
    if (e.name == "value")
        return Shown{f(0) + " ==> " + f(1) + "\n"};
    if (e.name == "declared")
        return Shown{f(0) + " " + f(1) + " " + f(2) + (f(3).empty() ? "" : ", " + f(3)) + "\n"};
    if (e.name == "error") {
        const long line = std::strtol(f(1).c_str(), nullptr, 10);
        // An empty or non-numeric field reads as 0, which puts the caret under the first
        // character.
        const auto column = static_cast<std::size_t>(std::strtoul(f(3).c_str(), nullptr, 10));
        std::string text = line > 1 ? "Error on line " + f(1) + ": " : "Error: ";
        text += withBreak(f(0));
        text += f(2) + "\n" + caretLine(f(2), column);
        return Shown{text, true};
    }
    if (e.name == "exception") {
        // Name "E" and message "boom" give "Exception E: boom"; without a name it is "Exception
        // boom". The trace follows as it came, with no break added.
        std::string text = "Exception";
        if (!f(0).empty())
            text += " " + f(0);
        if (!f(1).empty())
            text += (f(0).empty() ? " " : ": ") + f(1);
        return Shown{text + "\n" + f(2), true};
    }
    if (e.name == "stopped")
        return Shown{"Stopped.\n"};
    if (e.name == "ended")
        return Shown{"The engine ended with code " + f(0) + "; started a new one.\n"};
    if (e.name == "source-failed")
        return Shown{"The engine could not take in " + f(0) + ": " + withBreak(f(1)), true};
    if (e.name == "problem")
        return Shown{"The engine's helper reports " + withBreak(f(0)), true};
    return std::nullopt;
}

std::string echoedInput(std::string_view input)
{
    std::string out = "> ";
    for (std::size_t i = 0; i < input.size(); ++i) {
        out += input[i];
        // A break that ends the input gets no blanks after it: "a\nb\n" becomes "> a\n  b\n".
        if (input[i] == '\n' && i + 1 < input.size())
            out += "  ";
    }
    return withBreak(std::move(out));
}

std::string helperEndedText(bool signaled, int code)
{
    return std::string("The engine's helper ended unexpectedly (") +
           (signaled ? "signal " : "exit code ") + std::to_string(code) +
           "); a new one starts with the next input.\n";
}

std::string helperFailedText(std::string_view java, std::string_view why)
{
    return "The engine cannot start with " + std::string(java) + ": " + withBreak(std::string(why));
}

std::string inputTooLongText(std::size_t bytes)
{
    return "The input is too long to evaluate: " + std::to_string(bytes) + " bytes, at most " +
           std::to_string(maxInputBytes) + ". Nothing was evaluated.\n";
}

} // namespace kestova
