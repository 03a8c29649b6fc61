#pragma once
#include <string>
#include <string_view>

namespace kestova {

// A file name is bytes, in no particular character set; the windows show it
// as text. Valid UTF-8 reads as what it says. Every byte of anything else
// becomes one of the code points U+DC80..U+DCFF, lone surrogates that no
// decoded text holds, so the text turns back into exactly the bytes it came
// from and a document is always saved under its own name.
std::u16string fileNameText(std::string_view bytes);
// The bytes again. Any other lone surrogate (none comes from fileNameText)
// is written as U+FFFD.
std::string fileNameBytes(std::u16string_view text);

} // namespace kestova
