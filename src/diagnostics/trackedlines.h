#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace kestova {

// Line numbers in rising order that keep pointing at the same text while
// the text is edited, as a text control's line markers do: lines inserted
// before an entry move it down, an entry on removed lines joins the line
// they were joined to. An output window holds thousands of such lines; here
// they cost a number each, and an edit costs one pass over the entries it
// moves.
//
// Lines come one by one or in batches, a batch kept as it came with one
// shift for all of it: an edit above a batch moves the batch, not its
// entries, and a batch made on another thread joins without a copy.
//
// The oldest entries can be dropped (dropAbove); entries keep their
// numbers, the dropped ones included, as the lines of a program's output
// keep theirs.
class TrackedLines {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Adds a line at or below the last one. Inline: an output window adds
    // one for every line of a program's stack traces as they arrive.
    void push_back(long line)
    {
        // Lines one by one go in batches of a bounded size, so that the
        // oldest can go batch by batch.
        if (m_size > 0)
            line = std::max(line, back());
        if (m_batches.empty() || m_batches.back().lines.size() >= batchSize)
            m_batches.push_back({{}, 0, m_size});
        Batch &last = m_batches.back();
        last.lines.push_back(line - last.shift);
        ++m_size;
    }
    // Adds lines in rising order, each moved down by shift, at or below the
    // last one.
    void append(std::vector<long> lines, long shift);

    // One more than the number of the last entry; the entries held are
    // first() to size() - 1.
    std::size_t size() const { return m_size; }
    std::size_t first() const { return m_first; }
    bool empty() const { return m_size == m_first; }
    long operator[](std::size_t index) const;

    // The last entry at or above line, or none.
    std::size_t lastAtOrAbove(long line) const;
    // The first entry at or below line (size() when there is none).
    std::size_t firstAtOrBelow(long line) const;

    // The entries above line go. Of those added one by one, fewer than a
    // batch may still take room.
    void dropAbove(long line);

    // count (> 0) line breaks were inserted on line; text at the start of
    // that line moves down with them only when the insertion was there.
    void inserted(long line, long count, bool atLineStart);
    // The count (> 0) lines after line were joined to it.
    void removed(long line, long count);

private:
    struct Batch {
        std::vector<long> lines; // never empty, but while the first push_back fills it
        long shift;              // added to each of lines
        std::size_t first;       // the index of lines.front() among all entries
        long front() const { return lines.front() + shift; }
        long back() const { return lines.back() + shift; }
    };

    long back() const { return m_batches.back().back(); }
    // The first batch with an entry below line (or on it, with orAt), or
    // the number of batches.
    std::size_t firstReaching(long line, bool orAt) const;

    static constexpr std::size_t batchSize = 1024;

    std::deque<Batch> m_batches;
    std::size_t m_size = 0;
    std::size_t m_first = 0; // the entries before it were dropped
};

} // namespace kestova
