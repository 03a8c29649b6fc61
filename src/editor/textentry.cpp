/*
 * Finds the first character a document's encoding cannot hold and words the refusal for it. The
 * scan joins surrogate pairs into whole characters, so a lone half is the only surrogate it can
 * return. The message relies on that to choose between its two forms.
 */
#include "editor/textentry.h"

#include <cstdio>

namespace kestova {

namespace {

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// Surrogates must be kept out by the caller, as they have no valid UTF-8 form.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<char32_t> unstorableCharacter(std::u16string_view text, SourceEncoding encoding)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 10000 + F400 + 200, which is U+1F600. The low half is then skipped,
            // or the next round would refuse it as a lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            return c;
        }
        if (encoding == SourceEncoding::Latin1 && c > 0xFF)
            return c;
    }
    return std::nullopt;
}

std::string refusalText(char32_t refused, SourceEncoding encoding)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refused));
    // A lone half cannot be written in the UTF-8 message, so only its code is shown.
    if (isHighSurrogate(refused) || isLowSurrogate(refused))
        return std::string("Half a character (") + code + ") cannot be stored; nothing was changed";
    std::string text = encoding == SourceEncoding::Latin1 ? "Latin-1 document: \"" : "\"";
    appendUtf8(text, refused);
    return text + "\" (" + code + ") cannot be stored; nothing was changed";
}

} // namespace kestova
