#pragma once
// Braces and their matches, for the pair the text control highlights.
#include <cstddef>
#include <optional>
#include <string_view>

namespace kestova {

// Whether `c` is one of ( ) [ ] { }.
bool isBrace(char c);

// The index in `text` of the brace that matches the one at `at`, counting
// nested braces of the same kind; none when `at` holds no brace or its match
// lies outside `text` (callers pass a bounded window around the caret, so
// the cost of a caret move never grows with the document).
std::optional<std::size_t> findMatchingBrace(std::string_view text, std::size_t at);

} // namespace kestova
