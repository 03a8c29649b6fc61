#pragma once
#include <string>
#include <string_view>

namespace kestova {

// Blanks in front until the text is at least `width` long; never cuts.
std::string PadLeft(std::string_view text, std::size_t width);

// The status panel text for a one-based line and column: "   1:  1 ".
std::string lineColumnText(long long line, long long column);

} // namespace kestova
