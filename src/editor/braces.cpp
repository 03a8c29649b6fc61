/*
 * Finds a brace's partner by walking from it, forward or back, and counting depth; braces of other
 * kinds are passed over.
 */
#include "editor/braces.h"

namespace kestova {

bool isBrace(char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

std::optional<std::size_t> findMatchingBrace(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !isBrace(text[at]))
        return std::nullopt;
    constexpr std::string_view opening = "([{", closing = ")]}";
    const char brace = text[at];
    const auto open = opening.find(brace);
    const bool forward = open != std::string_view::npos;
    const char partner = forward ? closing[open] : opening[closing.find(brace)];
    long depth = 0;
    // Starts on the brace itself: in "(a(b))" from 0, depth goes 1, 2, 1, 0 and the answer is 5.
    for (std::size_t i = at;; forward ? ++i : --i) {
        if (text[i] == brace)
            ++depth;
        else if (text[i] == partner && --depth == 0)
            return i;
        // Tested before the step, as an unsigned index would wrap below 0.
        if (forward ? i + 1 == text.size() : i == 0)
            return std::nullopt;
    }
}

} // namespace kestova
