/*
 * Works out leading blanks for typed lines and guesses from a sample whether a document uses tabs.
 * A new line copies the existing blanks byte for byte, while outdenting measures them in columns
 * and writes them afresh in the given style.
 */
#include "editor/indent.h"

#include <algorithm>

namespace kestova {
namespace {

std::string indentOfColumns(int columns, IndentStyle style)
{
    if (!style.useTabs)
        return std::string(static_cast<std::size_t>(columns), ' ');
    // Ten columns at width 4 become two tabs and two blanks. The width must not be zero here;
    // outdentedIndent sees to that.
    return std::string(static_cast<std::size_t>(columns / style.width), '\t') +
           std::string(static_cast<std::size_t>(columns % style.width), ' ');
}

std::string oneLevel(IndentStyle style)
{
    return style.useTabs ? std::string(1, '\t') : std::string(static_cast<std::size_t>(style.width), ' ');
}

} // namespace

bool indentsWithTabs(std::string_view sample, bool fallback)
{
    long tabLines = 0;
    long blankLines = 0;
    std::size_t start = 0;
    while (start < sample.size()) {
        auto end = sample.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = sample.size();
        const std::string_view line = sample.substr(start, end - start);
        if (line.starts_with('\t'))
            ++tabLines;
        else if (line.starts_with("  "))
            ++blankLines;
        // CR LF leaves an empty line between its two characters, which counts for neither side.
        start = end + 1;
    }
    if (tabLines == blankLines)
        return fallback;
    return tabLines > blankLines;
}

std::string newLineIndent(std::string_view leading, char lastBeforeCaret, IndentStyle style)
{
    std::string indent(leading);
    if (lastBeforeCaret == '{')
        indent += oneLevel(style);
    return indent;
}

std::string outdentedIndent(std::string_view leading, IndentStyle style)
{
    const int width = std::max(style.width, 1);
    int columns = 0;
    for (const char c : leading)
        columns = c == '\t' ? (columns / width + 1) * width : columns + 1;
    // Taking one off first makes a full stop go back a whole level: at width 4, 8 columns give 4,
    // 6 give 4 and 4 give 0.
    return indentOfColumns(std::max(0, (columns - 1) / width * width), {style.useTabs, width});
}

} // namespace kestova
