#pragma once
#include "editor/textprobe.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestova {

// Whether text can enter a document as it is shown: typed, pasted, dropped,
// composed or put in by Replace, it goes in whole or not at all. A Latin-1
// document holds U+0000 to U+00FF, one byte each; any other character would
// turn into a '?' that nothing tells from a real one. Half of a surrogate
// pair has no bytes in either encoding.
//
// The first character of `text` (UTF-16, as the windows hold it) that a
// document shown in `encoding` cannot hold, or none when all of it can go in.
std::optional<char32_t> unstorableCharacter(std::u16string_view text, SourceEncoding encoding);

// Why text holding `refused` (as unstorableCharacter gave it) was kept out, in UTF-8.
std::string refusalText(char32_t refused, SourceEncoding encoding);

} // namespace kestova
