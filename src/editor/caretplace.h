#pragma once
// The caret's place as the status bar shows it: the line:column text, and
// columns counted in characters.
#include <string>
#include <string_view>

namespace kestova {

// Blanks in front until the text is at least `width` long; never cuts.
std::string PadLeft(std::string_view text, std::size_t width);

// The status panel text for a one-based line and column: "   1:  1 ".
std::string lineColumnText(long long line, long long column);

// The characters in a text's bytes as the text control counts them: in
// UTF-8 each valid sequence is one and each byte of an invalid one is one;
// otherwise each byte. Runs of ASCII are counted eight bytes at a time, so
// the column at the end of a line of megabytes costs about a millisecond.
long long countCharacters(std::string_view bytes, bool utf8);

} // namespace kestova
