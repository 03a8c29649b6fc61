#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestova {

// How a document's bytes are shown, and so which characters it can hold and
// how javac must read it (left to itself javac reads the locale's encoding).
enum class SourceEncoding { Utf8, Latin1 };

// From this many bytes on, a line is long: the text control lays out a whole
// line at every change of it, so a document with such a line is shown plain.
constexpr std::size_t longLineBytes = 64 * 1024;

// Looks at a document's bytes as they stream in, in pieces of any size:
// whether they are valid UTF-8 (else they are shown as Latin-1), whether
// the first line break is CR LF (new lines typed then get CR LF too), and
// how long the longest line is (CR, LF and CR LF end a line).
class TextProbe {
public:
    void feed(std::string_view bytes);
    bool isUtf8() const;
    bool usesCrLf() const { return m_eol == Eol::CrLf; }
    std::size_t longestLine() const { return std::max(m_longest, m_line); }
    bool hasLongLines() const { return longestLine() >= longLineBytes; }

private:
    void measureLines(std::string_view bytes);

    enum class Eol { Unknown, CrSeen, CrLf, Other };
    bool m_utf8 = true;
    int m_pending = 0;        // continuation bytes still expected
    unsigned m_min = 0x80;    // lower bound for the second byte of the sequence
    unsigned m_max = 0xBF;    // upper bound for it
    bool m_second = false;    // the next continuation byte is the sequence's second byte
    Eol m_eol = Eol::Unknown;
    std::size_t m_line = 0;    // bytes of the line still open at the end of the last piece
    std::size_t m_longest = 0; // the longest line ended so far
};

} // namespace kestova
