/*
 * Splits a caption as plain text at its last "/", so directoryPart and namePart of one caption
 * join back into it.
 */
#include "files/caption.h"

#include <algorithm>

namespace kestova {

std::string directoryPart(std::string_view caption)
{
    const auto slash = caption.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(caption.substr(0, slash + 1));
}

std::string namePart(std::string_view caption)
{
    const auto slash = caption.rfind('/');
    return std::string(slash == std::string_view::npos ? caption : caption.substr(slash + 1));
}

std::string className(std::string_view caption)
{
    std::string name = namePart(caption);
    const auto dot = name.rfind('.');
    // A leading dot counts as well: ".profile" gives an empty name.
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool isNewDocumentName(std::string_view caption)
{
    // Six is the length of "NONAME"; without this test the bare word would pass, since all_of
    // accepts an empty range.
    if (!caption.starts_with("NONAME") || caption.size() == 6)
        return false;
    return std::all_of(caption.begin() + 6, caption.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace kestova
