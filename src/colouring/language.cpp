/*
 * Picks the colouring language from what follows the last dot of a file's base name.
 */
#include "colouring/language.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kestova {

Language languageForFileName(std::string_view fileName)
{
    const auto slash = fileName.rfind('/');
    // The directories go first, so that the dot in "src.java/README" is not taken for an
    // extension.
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = base.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return Language::None;
    // Only the last extension counts: "A.java.html" is Html, "A.java.bak" is None.
    std::string extension(base.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "java" || extension == "jav")
        return Language::Java;
    if (extension == "html" || extension == "htm")
        return Language::Html;
    return Language::None;
}

} // namespace kestova
