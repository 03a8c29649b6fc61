/*
 * Writes frames as bytes and reads them back from a stream that arrives in pieces. A frame is a
 * head line with name and field count, then for each field its length in bytes on a line, its
 * bytes and a line break. Bytes go in through feed, and each call of next gives at most one frame.
 * A frame cut short stays in the buffer and is read again from its head, while damage is final:
 * feed and next then do nothing.
 */
#include "output/frames.h"

#include <charconv>

namespace kestova {
namespace {

// A decimal number alone on a line, starting at `at`: the value and where
// the next line starts; nothing while the line is not complete.
enum class Read { Done, More, Bad };

Read readNumberLine(std::string_view text, std::size_t &at, std::size_t max, std::size_t &value)
{
    const std::size_t end = text.find('\n', at);
    // An incomplete line may still grow, but 20 digits already hold the largest 64-bit number.
    if (end == std::string_view::npos)
        return text.size() - at > 20 ? Read::Bad : Read::More;
    const char *first = text.data() + at, *last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Refuses an empty line, a sign, trailing characters as in "12x", and a value that overflows
    // or exceeds max.
    if (first == last || ec != std::errc() || ptr != last || value > max)
        return Read::Bad;
    at = end + 1;
    return Read::Done;
}

bool isName(std::string_view name)
{
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name)
        if (!(c >= 'a' && c <= 'z') && c != '-')
            return false;
    return true;
}

} // namespace

const std::string &Frame::field(std::size_t i) const
{
    // Static, so that the reference returned for an absent field stays valid.
    static const std::string none;
    return i < fields.size() ? fields[i] : none;
}

std::string encodeFrame(const Frame &frame)
{
    std::size_t size = frame.name.size() + 12;
    for (const auto &f : frame.fields)
        size += f.size() + 22;
    std::string out;
    out.reserve(size);
    out += frame.name;
    out += ' ';
    out += std::to_string(frame.fields.size());
    out += '\n';
    for (const auto &f : frame.fields) {
        // The length goes first, so a field may itself contain line breaks: "out" with the field
        // "hi" becomes "out 1\n2\nhi\n".
        out += std::to_string(f.size());
        out += '\n';
        out += f;
        out += '\n';
    }
    return out;
}

void FrameDecoder::feed(std::string_view bytes)
{
    if (!m_damage.empty())
        return;
    // What was taken goes before the buffer grows, so it never holds more
    // than one frame and a piece.
    if (m_at > 0 && m_at >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    m_buffer.append(bytes);
}

std::optional<Frame> FrameDecoder::next()
{
    if (!m_damage.empty())
        return std::nullopt;
    const std::string_view text(m_buffer);
    // A local position: returning early for want of bytes leaves m_at at the head of the frame.
    std::size_t at = m_at;
    const std::size_t headEnd = text.find('\n', at);
    if (headEnd == std::string_view::npos) {
        if (text.size() - at > 64)
            m_damage = "a frame head too long";
        return std::nullopt;
    }
    const std::string_view head = text.substr(at, headEnd - at);
    const std::size_t blank = head.find(' ');
    std::size_t count = 0;
    if (blank == std::string_view::npos || !isName(head.substr(0, blank))) {
        m_damage = "a frame head that is no name and count";
        return std::nullopt;
    }
    std::size_t countAt = at + blank + 1;
    if (readNumberLine(text, countAt, maxFields, count) != Read::Done || countAt != headEnd + 1) {
        m_damage = "a frame head that is no name and count";
        return std::nullopt;
    }
    Frame frame;
    frame.name = std::string(head.substr(0, blank));
    at = headEnd + 1;
    frame.fields.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t size = 0;
        switch (readNumberLine(text, at, maxFieldBytes, size)) {
        case Read::More: return std::nullopt;
        case Read::Bad: m_damage = "a field length that is no number, or too big, in " + frame.name; return std::nullopt;
        case Read::Done: break;
        }
        // The extra byte is the field's closing break, so the check of text[at + size] below stays
        // in range.
        if (text.size() - at < size + 1)
            return std::nullopt;
        if (text[at + size] != '\n') {
            m_damage = "a field that does not end where its length says, in " + frame.name;
            return std::nullopt;
        }
        frame.fields.emplace_back(text.substr(at, size));
        at += size + 1;
    }
    // Only a whole frame is consumed; feed later drops its bytes.
    m_at = at;
    return frame;
}

} // namespace kestova
