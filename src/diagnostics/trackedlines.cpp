#include "diagnostics/trackedlines.h"

#include <algorithm>

namespace kestova {

void TrackedLines::append(std::vector<long> lines, long shift)
{
    if (lines.empty())
        return;
    // Lines above the last one are taken as the last, as push_back does.
    if (m_size > 0)
        for (auto it = lines.begin(); it != lines.end() && *it + shift < back(); ++it)
            *it = back() - shift;
    const std::size_t count = lines.size();
    m_batches.push_back({std::move(lines), shift, m_size});
    m_size += count;
}

long TrackedLines::operator[](std::size_t index) const
{
    const auto after = std::upper_bound(m_batches.begin(), m_batches.end(), index,
                                        [](std::size_t i, const Batch &b) { return i < b.first; });
    const Batch &batch = *(after - 1);
    return batch.lines[index - batch.first] + batch.shift;
}

std::size_t TrackedLines::lastAtOrAbove(long line) const
{
    // The last batch that begins at or above the line holds the entry.
    const auto after = std::upper_bound(m_batches.begin(), m_batches.end(), line,
                                        [](long l, const Batch &b) { return l < b.front(); });
    if (after == m_batches.begin())
        return none;
    const Batch &batch = *(after - 1);
    const auto entry = std::upper_bound(batch.lines.begin(), batch.lines.end(), line - batch.shift) - 1;
    const std::size_t found = batch.first + static_cast<std::size_t>(entry - batch.lines.begin());
    return found < m_first ? none : found;
}

std::size_t TrackedLines::firstAtOrBelow(long line) const
{
    const auto batch = m_batches.begin() + static_cast<std::ptrdiff_t>(firstReaching(line, true));
    if (batch == m_batches.end())
        return m_size;
    const auto entry = std::lower_bound(batch->lines.begin(), batch->lines.end(), line - batch->shift);
    return std::max(m_first, batch->first + static_cast<std::size_t>(entry - batch->lines.begin()));
}

void TrackedLines::dropAbove(long line)
{
    m_first = firstAtOrBelow(line);
    // A batch goes once the next one begins at or before the first entry
    // held; the last one stays for the lines still to come.
    while (m_batches.size() > 1 && m_batches[1].first <= m_first)
        m_batches.pop_front();
}

std::size_t TrackedLines::firstReaching(long line, bool orAt) const
{
    return static_cast<std::size_t>(
        std::partition_point(m_batches.begin(), m_batches.end(),
                             [&](const Batch &b) { return orAt ? b.back() < line : b.back() <= line; }) -
        m_batches.begin());
}

void TrackedLines::inserted(long line, long count, bool atLineStart)
{
    auto batch = m_batches.begin() + static_cast<std::ptrdiff_t>(firstReaching(line, atLineStart));
    if (batch == m_batches.end())
        return;
    // Within the first batch reached, entry by entry; every later one whole.
    const long from = line - batch->shift;
    for (auto it = atLineStart ? std::lower_bound(batch->lines.begin(), batch->lines.end(), from)
                               : std::upper_bound(batch->lines.begin(), batch->lines.end(), from);
         it != batch->lines.end(); ++it)
        *it += count;
    for (++batch; batch != m_batches.end(); ++batch)
        batch->shift += count;
}

void TrackedLines::removed(long line, long count)
{
    for (auto batch = m_batches.begin() + static_cast<std::ptrdiff_t>(firstReaching(line, false));
         batch != m_batches.end(); ++batch) {
        if (batch->front() > line + count) {
            batch->shift -= count; // below the joined lines as a whole
            continue;
        }
        for (auto it = std::upper_bound(batch->lines.begin(), batch->lines.end(), line - batch->shift);
             it != batch->lines.end(); ++it)
            *it = *it + batch->shift <= line + count ? line - batch->shift : *it - count;
    }
}

} // namespace kestova
