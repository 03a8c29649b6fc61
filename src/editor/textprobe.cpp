#include "editor/textprobe.h"

#include <cstdint>
#include <cstring>

namespace kestova {

void TextProbe::measureLines(std::string_view bytes)
{
    // Line feeds are found at memchr's speed; a piece between two of them
    // is searched for carriage returns only when it could be the longest,
    // and the open piece at the end always, so that no part of a line ended
    // by a carriage return is carried on into the next.
    while (!bytes.empty()) {
        const auto *lf = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        std::string_view piece = bytes.substr(0, lf ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size());
        bytes.remove_prefix(piece.size() + (lf ? 1 : 0));
        if (!lf || m_line + piece.size() > m_longest) {
            for (const char *cr; (cr = static_cast<const char *>(std::memchr(piece.data(), '\r', piece.size())));) {
                m_longest = std::max(m_longest, m_line + static_cast<std::size_t>(cr - piece.data()));
                m_line = 0;
                piece.remove_prefix(static_cast<std::size_t>(cr - piece.data()) + 1);
            }
        }
        m_line += piece.size();
        if (lf) {
            m_longest = std::max(m_longest, m_line);
            m_line = 0;
        }
    }
}

void TextProbe::feed(std::string_view bytes)
{
    measureLines(bytes);
    // The line end is settled by the first line break, so look only until then.
    for (std::size_t i = 0; i < bytes.size() && (m_eol == Eol::Unknown || m_eol == Eol::CrSeen); ++i) {
        const char b = bytes[i];
        if (m_eol == Eol::CrSeen)
            m_eol = b == '\n' ? Eol::CrLf : Eol::Other; // a lone CR settles it too
        else if (b == '\r')
            m_eol = Eol::CrSeen;
        else if (b == '\n')
            m_eol = Eol::Other;
    }

    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (m_utf8 && p < end) {
        if (m_pending == 0) {
            // Runs of ASCII, eight bytes at a time: most source text is nothing else.
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            if (p == end)
                break;
        }
        const unsigned b = *p++;
        if (m_pending > 0) {
            const unsigned lo = m_second ? m_min : 0x80;
            const unsigned hi = m_second ? m_max : 0xBF;
            if (b < lo || b > hi) {
                m_utf8 = false;
                break;
            }
            m_second = false;
            --m_pending;
            continue;
        }
        if (b < 0x80)
            continue;
        m_second = true;
        m_min = 0x80;
        m_max = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            m_pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_pending = 2;
            if (b == 0xE0) m_min = 0xA0;      // no overlong forms
            if (b == 0xED) m_max = 0x9F;      // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_pending = 3;
            if (b == 0xF0) m_min = 0x90;
            if (b == 0xF4) m_max = 0x8F;      // nothing above U+10FFFF
        } else {
            m_utf8 = false;
        }
    }
}

bool TextProbe::isUtf8() const
{
    return m_utf8 && m_pending == 0;
}

} // namespace kestova
