/*
 * Turns file name bytes into UTF-16 and back without loss. sequenceAt decides at each position
 * whether a valid UTF-8 sequence starts there; fileNameText decodes it, or else escapes a single
 * byte as a lone low surrogate. fileNameBytes undoes both, and the two directions must agree on
 * kEscape and on the escaped range.
 */
#include "files/filename.h"

namespace kestova {
namespace {

// Added to the byte itself: 0xFF becomes U+DCFF. Bytes below 0x80 are valid by themselves and
// never need it.
constexpr char16_t kEscape = 0xDC00;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at` (overlong forms, surrogates
// and code points past U+10FFFF are not valid), or 0.
std::size_t sequenceAt(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char c = byte(0);
    if (c < 0x80)
        return 1;
    std::size_t length;
    // Narrowed for four lead bytes: after 0xE0 or 0xF0 a lower second byte would be overlong,
    // after 0xED a higher one gives a surrogate, after 0xF4 one past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // The length is tested first, as byte(1) could otherwise read past the end.
    if (at + length > s.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(byte(i)))
            return 0;
    return length;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u16string fileNameText(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceAt(bytes, at);
        if (length == 0) {
            // Steps over one byte only, so E2 82 41 gives U+DCE2, U+DC82 and then "A".
            text.push_back(static_cast<char16_t>(kEscape + static_cast<unsigned char>(bytes[at++])));
            continue;
        }
        // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F, and c goes from 2 to
        // 0x82 to 0x20AC.
        char32_t c = static_cast<unsigned char>(bytes[at]) & (length == 1 ? 0x7F : 0x3F >> (length - 1));
        for (std::size_t i = 1; i < length; ++i)
            c = (c << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
        if (c >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(c));
        }
        at += length;
    }
    return text;
}

std::string fileNameBytes(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // Pairs come before escapes, because the low half of a real pair can lie in the escape
        // range: U+1F480 is D83D DC80.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            appendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00));
        } else if (unit >= kEscape + 0x80 && unit <= kEscape + 0xFF) {
            bytes.push_back(static_cast<char>(unit - kEscape));
        } else {
            appendUtf8(bytes, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }
    return bytes;
}

} // namespace kestova
