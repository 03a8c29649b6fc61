#pragma once
#include <cstddef>
#include <string_view>

namespace kestova {

// How a document's bytes are shown, and so which characters it can hold and
// how javac must read it (left to itself javac reads the locale's encoding).
enum class SourceEncoding { Utf8, Latin1 };

// Looks at a document's bytes as they stream in, in pieces of any size:
// whether they are valid UTF-8 (else they are shown as Latin-1) and whether
// the first line break is CR LF (new lines typed then get CR LF too).
class TextProbe {
public:
    void feed(std::string_view bytes);
    bool isUtf8() const;
    bool usesCrLf() const { return m_eol == Eol::CrLf; }

private:
    enum class Eol { Unknown, CrSeen, CrLf, Other };
    bool m_utf8 = true;
    int m_pending = 0;        // continuation bytes still expected
    unsigned m_min = 0x80;    // lower bound for the second byte of the sequence
    unsigned m_max = 0xBF;    // upper bound for it
    bool m_second = false;    // the next continuation byte is the sequence's second byte
    Eol m_eol = Eol::Unknown;
};

} // namespace kestova
