/*
 * Keeps track of which parts of a document are coloured and where lexing can resume, and groups
 * styled bytes into runs of one colour. Checkpoints and coloured ranges are kept in line order for
 * binary search, and an edit cuts both back.
 */
#include "colouring/lazycolour.h"

#include <algorithm>

namespace kestova {

const ColourCheckpoints::Point &ColourCheckpoints::before(long line) const
{
    const auto after = std::upper_bound(m_points.begin(), m_points.end(), line,
                                        [](long l, const Point &p) { return l < p.line; });
    return after == m_points.begin() ? m_points.front() : *(after - 1);
}

void ColourCheckpoints::offer(long line, LexerState state)
{
    if (line >= last().line + m_spacing)
        m_points.push_back({line, state});
}

void ColourCheckpoints::scannedTo(long line)
{
    m_scanned = std::max(m_scanned, line);
}

void ColourCheckpoints::editedOn(long line)
{
    // The state at a line's start comes from the text above it alone.
    while (m_points.size() > 1 && m_points.back().line > line)
        m_points.pop_back();
    m_scanned = std::min(m_scanned, line);
}

void ColouredLines::add(long from, long to)
{
    if (from >= to)
        return;
    m_sinceSweep += to - from;
    // Ranges leave out their end line, and touching ones are merged: {0, 10} and {10, 20} become
    // {0, 20}.
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), from,
                                  [](const std::pair<long, long> &r, long l) { return r.second < l; });
    auto last = first;
    while (last != m_ranges.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    first = m_ranges.erase(first, last);
    m_ranges.insert(first, {from, to});
}

long ColouredLines::firstUncoloured(long from, long to) const
{
    const auto r = std::upper_bound(m_ranges.begin(), m_ranges.end(), from,
                                    [](long l, const std::pair<long, long> &range) { return l < range.first; });
    // With {0, 10} coloured, a search from 5 moves on to 10, but never past `to`.
    if (r != m_ranges.begin() && (r - 1)->second > from)
        from = (r - 1)->second;
    return std::min(from, to);
}

void ColouredLines::editedOn(long line)
{
    while (!m_ranges.empty() && m_ranges.back().first >= line)
        m_ranges.pop_back();
    if (!m_ranges.empty())
        m_ranges.back().second = std::min(m_ranges.back().second, line);
}

void ColouredLines::sweptTo(long from, long to)
{
    std::vector<std::pair<long, long>> kept;
    // Counting starts again from the lines that are kept.
    m_sinceSweep = 0;
    for (const auto &[a, b] : m_ranges) {
        const long lo = std::max(a, from), hi = std::min(b, to);
        if (lo < hi) {
            kept.emplace_back(lo, hi);
            m_sinceSweep += hi - lo;
        }
    }
    m_ranges = std::move(kept);
}

std::vector<ColourRun> colourRuns(std::string_view styles, long start, const StyleColours &colours)
{
    std::vector<ColourRun> runs;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // Without the cast, a style byte above 127 could become a negative index. Different styles
        // of the same colour share a run.
        const std::uint32_t colour = colours.of[static_cast<unsigned char>(styles[i])];
        if (!runs.empty() && runs.back().colour == colour)
            ++runs.back().length;
        else
            runs.push_back({start + static_cast<long>(i), 1, colour});
    }
    return runs;
}

} // namespace kestova
