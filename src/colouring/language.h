#pragma once
#include <string_view>

namespace kestova {

// The languages a document is coloured as; its file name decides.
enum class Language { None, Java, Html };

// Java for ".java" and ".jav", HTML for ".html" and ".htm", in any letter
// case; anything else, a name without an extension included, is None.
Language languageForFileName(std::string_view fileName);

} // namespace kestova
