/*
 * Keeps a sorted list of line numbers in step with an edited text: a binary search finds the first
 * entry an edit touches, and one pass adjusts the rest.
 */
#include "trackedlines.h"

#include <algorithm>

namespace kestova {

std::size_t TrackedLines::lastAtOrAbove(long line) const
{
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), line);
    return after == m_lines.begin() ? none : static_cast<std::size_t>(after - m_lines.begin()) - 1;
}

std::size_t TrackedLines::firstAtOrBelow(long line) const
{
    return static_cast<std::size_t>(std::lower_bound(m_lines.begin(), m_lines.end(), line) - m_lines.begin());
}

void TrackedLines::inserted(long line, long count, bool atLineStart)
{
    const auto from = atLineStart ? std::lower_bound(m_lines.begin(), m_lines.end(), line)
                                  : std::upper_bound(m_lines.begin(), m_lines.end(), line);
    for (auto it = from; it != m_lines.end(); ++it)
        *it += count;
}

void TrackedLines::removed(long line, long count)
{
    for (auto it = std::upper_bound(m_lines.begin(), m_lines.end(), line); it != m_lines.end(); ++it)
        *it = *it <= line + count ? line : *it - count;
}

} // namespace kestova
