#include "base/filefilter.h"

namespace kestova {
namespace {

std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(sep);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::vector<std::string> nameFilters(std::string_view filter)
{
    std::vector<std::string> entries;
    const auto parts = split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string_view description = parts[i];
        // The description's own "(...)" shows the patterns for people; file
        // dialogs read the patterns from the last parentheses, so put the
        // real ones there.
        if (const auto open = description.rfind('('); open != std::string_view::npos && description.back() == ')')
            description = description.substr(0, open);
        while (!description.empty() && description.back() == ' ')
            description.remove_suffix(1);
        std::string patterns;
        for (auto pattern : split(parts[i + 1], ';')) {
            if (!patterns.empty())
                patterns += ' ';
            patterns += pattern == "*.*" ? "*" : std::string(pattern);
        }
        entries.push_back(std::string(description) + " (" + patterns + ")");
    }
    return entries;
}

} // namespace kestova
