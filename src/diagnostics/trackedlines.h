#pragma once
#include <algorithm>
#include <cstddef>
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
class TrackedLines {
public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Adds a line at or below the last one. Inline: an output window adds
    // one for every line of a program's stack traces as they arrive.
    void push_back(long line)
    {
        if (m_batches.empty())
            m_batches.push_back({{}, 0, 0});
        Batch &last = m_batches.back();
        last.lines.push_back((m_size == 0 ? line : std::max(line, back())) - last.shift);
        ++m_size;
    }
    // Adds lines in rising order, each moved down by shift, at or below the
    // last one.
    void append(std::vector<long> lines, long shift);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    long operator[](std::size_t index) const;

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

    std::vector<Batch> m_batches;
    std::size_t m_size = 0;
};

} // namespace kestova
