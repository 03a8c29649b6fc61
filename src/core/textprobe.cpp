#include "textprobe.h"

#include <cstdint>
#include <cstring>

namespace kestova {

void TextProbe::feed(std::string_view bytes)
{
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
