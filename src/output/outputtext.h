#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace kestova {

// A program's output as it streams in, kept for a view that draws only the
// lines in sight: the bytes in one buffer, where each line starts, and which
// bytes came on standard error. Lines end at LF, CR or CR LF, as the text
// control ends them, so a line number means the same here as in the
// compiler-output parser and the stack-trace finder.
//
// At most `limit` bytes are kept, the line index counted in: past it the
// oldest lines are dropped, whole (a single line longer than the limit
// keeps its end). Offsets and line numbers always count from the program's
// first byte and first line, dropped ones included, so a line keeps its
// number and a place its offset however much goes before it.
//
// The buffer is a mapping of its own that grows by doubling through
// mremap, which moves pages rather than copying bytes, so 64 MB arrive for
// little more than the cost of writing them once; the pages of dropped
// output are given back, and what is kept moves to the front the same way.
class OutputText {
public:
    static constexpr std::size_t unlimited = SIZE_MAX;

    explicit OutputText(std::size_t limit = unlimited) : m_limit(limit) {}
    ~OutputText();
    OutputText(const OutputText &) = delete;
    OutputText &operator=(const OutputText &) = delete;

    // Takes effect with the next append.
    void setLimit(std::size_t bytes) { m_limit = bytes; }

    // Throws std::bad_alloc when memory runs out; nothing is added then.
    void append(std::string_view bytes, bool error = false);

    // The bytes kept: from firstOffset() to endOffset().
    std::string_view bytes() const { return {at(m_first), m_end - m_first}; }
    // The kept bytes of [from, to).
    std::string_view between(std::size_t from, std::size_t to) const;
    // Where the kept bytes start: how many were dropped.
    std::size_t firstOffset() const { return m_first; }
    std::size_t endOffset() const { return m_end; }
    // The first line kept, whole or in part: how many lines were dropped.
    std::size_t firstLine() const { return m_firstLine; }
    // One more than the line breaks: an empty text has one line.
    std::size_t lineCount() const { return m_firstLine + m_starts.size(); }
    // Where the line's kept bytes start.
    std::size_t lineStart(std::size_t line) const;
    // The line without its break; lines from firstLine() on.
    std::string_view line(std::size_t line) const;
    // The line that holds the byte at offset (the last line for the end,
    // the first kept line for a dropped byte).
    std::size_t lineAt(std::size_t offset) const;
    // The bytes of the longest line seen, without its break.
    std::size_t longestLine() const { return m_longest; }

    // The stretches of standard-error bytes that overlap [from, to), each
    // cut to it, in order.
    std::vector<std::pair<std::size_t, std::size_t>> errorRuns(std::size_t from, std::size_t to) const;

private:
    const char *at(std::size_t offset) const { return m_map + (offset - m_base); }
    char *at(std::size_t offset) { return m_map + (offset - m_base); }
    // Room for `bytes` more after the end.
    void reserve(std::size_t bytes);
    void index(std::size_t from, bool error);
    // What is kept takes, the index counted in.
    std::size_t held() const;
    void dropOldest();
    void noteLongest(std::size_t line);

    std::size_t m_limit;
    char *m_map = nullptr;      // the mapping
    std::size_t m_capacity = 0; // its bytes
    std::size_t m_base = 0;     // the offset of its first byte
    std::size_t m_first = 0, m_end = 0;
    std::size_t m_released = 0; // the pages before this offset are given back
    std::size_t m_firstLine = 0;
    std::deque<std::size_t> m_starts{0}; // per kept line, from firstLine on: where it starts
    std::size_t m_longest = 0;
    std::deque<std::pair<std::size_t, std::size_t>> m_errors; // [start, end), in order, apart
};

} // namespace kestova
