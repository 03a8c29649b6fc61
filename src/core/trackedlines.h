#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace kestova {

// Line numbers in rising order that keep pointing at the same text while
// the text is edited, as a text control's line markers do: lines inserted
// before an entry move it down, an entry on removed lines joins the line
// they were joined to. An output window holds thousands of such lines; here
// they cost a number each, and an edit costs one pass over them.
class TrackedLines {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Adds a line at or below the last one. Inline: an output window adds
    // one for every line of every message as the output arrives.
    void push_back(long line) { m_lines.push_back(m_lines.empty() ? line : std::max(line, m_lines.back())); }
    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    long operator[](std::size_t index) const { return m_lines[index]; }

    // The last entry at or above line, or none.
    std::size_t lastAtOrAbove(long line) const;
    // The first entry at or below line (size() when there is none).
    std::size_t firstAtOrBelow(long line) const;

    // count (> 0) line breaks were inserted on line; text at the start of
    // that line moves down with them only when the insertion was there.
    void inserted(long line, long count, bool atLineStart);
    // The count (> 0) lines after line were joined to it.
    void removed(long line, long count);

private:
    std::vector<long> m_lines;
};

} // namespace kestova
