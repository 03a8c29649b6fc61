#include "editor/caretplace.h"

#include <cstdint>
#include <cstring>

namespace kestova {

std::string PadLeft(std::string_view text, std::size_t width)
{
    std::string out;
    if (text.size() < width)
        out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

std::string lineColumnText(long long line, long long column)
{
    return PadLeft(std::to_string(line), 4) + ":" + PadLeft(std::to_string(column), 3) + " ";
}

namespace {

// The length of the valid UTF-8 sequence at the start of `p` (before
// `end`), or 0 when it is not one: overlong forms, surrogates, code points
// past U+10FFFF and the two noncharacters U+FFFE and U+FFFF are not.
std::size_t sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned b = p[0];
    std::size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    }
    if (length == 0 || static_cast<std::size_t>(end - p) < length || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    if (b == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return 0;
    return length;
}

} // namespace

long long countCharacters(std::string_view bytes, bool utf8)
{
    if (!utf8)
        return static_cast<long long>(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    long long count = 0;
    while (p < end) {
        std::uint64_t word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0)) {
            p += 8;
            count += 8;
            continue;
        }
        const std::size_t length = *p < 0x80 ? 1 : sequenceLength(p, end);
        p += length ? length : 1;
        ++count;
    }
    return count;
}

} // namespace kestova
