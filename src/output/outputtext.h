#pragma once
#include <cstddef>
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
// The buffer is a mapping of its own that grows by doubling through
// mremap, which moves pages rather than copying bytes, so 64 MB arrive for
// little more than the cost of writing them once.
class OutputText {
public:
    OutputText() = default;
    ~OutputText();
    OutputText(const OutputText &) = delete;
    OutputText &operator=(const OutputText &) = delete;

    // Throws std::bad_alloc when memory runs out; nothing is added then.
    void append(std::string_view bytes, bool error = false);

    std::string_view bytes() const { return {m_data, m_size}; }
    std::size_t size() const { return m_size; }
    // One more than the line breaks: an empty text has one line.
    std::size_t lineCount() const { return m_starts.size(); }
    std::size_t lineStart(std::size_t line) const { return m_starts[line]; }
    // The line without its break.
    std::string_view line(std::size_t line) const;
    // The line that holds the byte at offset (the last line for the end).
    std::size_t lineAt(std::size_t offset) const;
    // The bytes of the longest line without its break.
    std::size_t longestLine() const { return m_longest; }

    // The stretches of standard-error bytes that overlap [from, to), each
    // cut to it, in order.
    std::vector<std::pair<std::size_t, std::size_t>> errorRuns(std::size_t from, std::size_t to) const;

private:
    void reserve(std::size_t bytes);
    void noteLongest(std::size_t line);

    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::vector<std::size_t> m_starts{0};
    std::size_t m_longest = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_errors; // [start, end), in order, apart
};

} // namespace kestova
