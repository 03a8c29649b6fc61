#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// One message between the workbench and a Java helper of ours: a name
// and fields of any bytes. On the wire, a line with the name and the count
// of fields, then each field as its length in bytes on a line, its bytes and
// a line break:
//
//     eval 2\n1\n7\n5\n1 + 1\n
//
// so that a snippet, its output and its value cross whole, whatever they
// hold (line breaks, NUL, any UTF-8).
struct Frame {
    std::string name;
    std::vector<std::string> fields;

    // The field, or empty when the frame has fewer.
    const std::string &field(std::size_t i) const;
    bool operator==(const Frame &) const = default;
};

std::string encodeFrame(const Frame &frame);

// Takes the helper's output in pieces split anywhere and gives back the
// frames it holds, whole. A damaged stream (a head that is no name and
// count, a count or length past the limits) stops the decoder for good:
// nothing after it can be trusted to start a frame.
class FrameDecoder {
public:
    static constexpr std::size_t maxFields = 1 << 16;
    static constexpr std::size_t maxFieldBytes = std::size_t(64) << 20;

    void feed(std::string_view bytes);
    // The next whole frame, if one has arrived.
    std::optional<Frame> next();
    // Why the stream was found damaged; empty while it is sound.
    const std::string &damage() const { return m_damage; }

private:
    bool parse();
    std::string m_buffer;
    std::size_t m_at = 0; // where the next frame starts in m_buffer
    std::string m_damage;
};

} // namespace kestova
