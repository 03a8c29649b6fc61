#include "build/javacoutput.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kestova {

namespace {

// Enough of a line to tell what it is and to keep its message; the rest of
// a longer line is only scanned for a caret.
constexpr std::size_t headBytes = 64 * 1024;

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct Place {
    std::string_view file;
    long line = 0;
    Severity severity = Severity::Error;
    std::string_view text;
};

// "FILE:LINE: error: TEXT" or "FILE:LINE: warning: TEXT". FILE may hold
// blanks and colons, so the first ":LINE: error: " that fits is taken: a
// message's own text may quote such a thing, a file name hardly ever does.
bool parsePlace(std::string_view line, Place &place)
{
    for (std::size_t colon = line.find(':', 1); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
        std::size_t digits = colon + 1;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        if (digits == colon + 1)
            continue;
        const std::string_view rest = line.substr(digits);
        if (startsWith(rest, ": error: "))
            place.severity = Severity::Error, place.text = rest.substr(9);
        else if (startsWith(rest, ": warning: "))
            place.severity = Severity::Warning, place.text = rest.substr(11);
        else
            continue;
        const auto parsed = std::from_chars(line.data() + colon + 1, line.data() + digits, place.line);
        if (parsed.ec != std::errc())
            continue;
        place.file = line.substr(0, colon);
        return true;
    }
    return false;
}

// "2 errors", "1 warning": javac's closing count.
bool isTotal(std::string_view line)
{
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0)
        return false;
    const std::string_view word = line.substr(digits);
    return word == " error" || word == " errors" || word == " warning" || word == " warnings";
}

// Where the line starting at i ends: its CR or LF, or the end of bytes.
std::size_t lineEnd(std::string_view bytes, std::size_t i)
{
    const char *from = bytes.data() + i;
    const std::size_t left = bytes.size() - i;
    const auto *lf = static_cast<const char *>(std::memchr(from, '\n', left));
    const std::size_t upTo = lf ? static_cast<std::size_t>(lf - from) : left;
    const auto *cr = static_cast<const char *>(std::memchr(from, '\r', upTo));
    return i + (cr ? static_cast<std::size_t>(cr - from) : upTo);
}

} // namespace

JavacOutputParser::JavacOutputParser(std::string workingDirectory) : m_directory(std::move(workingDirectory)) {}

void JavacOutputParser::feed(std::string_view bytes, const LineSink &sink)
{
    feedLines(bytes, sink);
}

void JavacOutputParser::finish(const LineSink &sink)
{
    finishLines(sink);
}

template <typename Sink>
void JavacOutputParser::feedLines(std::string_view bytes, Sink &sink)
{
    if (bytes.empty())
        return;
    std::size_t i = 0;
    if (m_afterCr) {
        // A line whose CR ended the previous piece is told once it is known
        // whether an LF belongs to its break.
        m_afterCr = false;
        if (bytes.front() == '\n') {
            ++m_offset;
            ++i;
        }
        endLine(sink, m_head);
    }
    while (i < bytes.size()) {
        const std::size_t j = lineEnd(bytes, i);
        const std::string_view part = bytes.substr(i, j - i);
        // Only a line under a source line can be a caret line.
        if (m_expect == Expect::Caret)
            scanCaret(part);
        m_offset += part.size();
        // A line that ends in this piece, begun in it, is read where it is;
        // only one that runs over pieces is gathered in m_head.
        const bool ends = j < bytes.size() && !(bytes[j] == '\r' && j + 1 == bytes.size());
        if (!ends || !m_head.empty())
            m_head.append(part.substr(0, headBytes - std::min(m_head.size(), headBytes)));
        if (!ends) {
            if (j < bytes.size()) {
                ++m_offset;
                m_afterCr = true;
            }
            break;
        }
        const std::size_t lineBreak = bytes[j] == '\r' && bytes[j + 1] == '\n' ? 2 : 1;
        m_offset += lineBreak;
        endLine(sink, m_head.empty() ? part.substr(0, headBytes) : std::string_view(m_head));
        i = j + lineBreak;
    }
}

template <typename Sink>
void JavacOutputParser::finishLines(Sink &sink)
{
    if (m_afterCr || !m_head.empty())
        endLine(sink, m_head);
    m_afterCr = false;
}

ParsedPiece JavacOutputParser::take(std::string_view bytes)
{
    return gather(bytes.size(), [&](auto &sink) { feedLines(bytes, sink); });
}

ParsedPiece JavacOutputParser::takeLast()
{
    return gather(0, [&](auto &sink) { finishLines(sink); });
}

template <typename Parse>
ParsedPiece JavacOutputParser::gather(std::size_t bytes, Parse parse)
{
    ParsedPiece piece;
    // As many lines as the output so far had for so many bytes, so the
    // lists mostly grow once: this thread's allocations showed in its time.
    if (m_offset > 0) {
        const auto expected = [&](std::uint64_t soFar) { return static_cast<std::size_t>(soFar * bytes / m_offset) + 16; };
        piece.messageLines.reserve(expected(m_gatheredLines));
        piece.colourLines.reserve(expected(m_gatheredColours));
        piece.colours.reserve(expected(m_gatheredColours));
        piece.heads.reserve(expected(m_gatheredColours));
    }
    m_touchedFrom = m_handedOver + m_messages.size();
    auto keep = [&](const OutputLine &line) {
        const bool isMessage = line.role == LineRole::Message;
        if (!isMessage && line.message < 0)
            return;
        if (!piece.hasLines()) {
            piece.firstNumber = line.number;
            piece.firstEnd = line.end;
        }
        const auto number = static_cast<long>(line.number);
        if (isMessage) {
            piece.colourLines.push_back(number);
            piece.colours.push_back(line.severity);
        }
        if (line.message >= 0) {
            if (isMessage)
                piece.heads.push_back(piece.messageLines.size());
            piece.messageLines.push_back(number);
        }
    };
    parse(keep);
    m_gatheredLines += piece.messageLines.size();
    m_gatheredColours += piece.colourLines.size();
    piece.firstMessage = m_touchedFrom;
    piece.files = std::exchange(m_runs, {});
    if (m_touchedFrom == m_handedOver + m_messages.size())
        return piece; // no message begun or added to
    // All go, the one kept from the last piece with them, changed or not;
    // only the last may still grow, so a copy of it stays, with room for as
    // many as went.
    PackedMessages kept;
    kept.reserveLike(m_messages);
    kept.push_back(m_messages[m_messages.size() - 1]);
    piece.firstMessage = m_handedOver;
    m_handedOver += m_messages.size() - 1;
    piece.messages = std::exchange(m_messages, std::move(kept));
    return piece;
}

void JavacOutputParser::scanCaret(std::string_view bytes)
{
    const auto blanks = [&](std::size_t from) {
        while (from < bytes.size() && isBlank(bytes[from]))
            ++from;
        return from;
    };
    std::size_t i = 0;
    if (m_caretScan == CaretScan::Blanks) {
        i = blanks(0);
        m_caretColumn += static_cast<long>(i);
        if (i == bytes.size())
            return;
        m_caretScan = bytes[i++] == '^' ? CaretScan::Caret : CaretScan::No;
    }
    if (m_caretScan == CaretScan::Caret && blanks(i) < bytes.size())
        m_caretScan = CaretScan::No;
}

template <typename Sink>
void JavacOutputParser::endLine(Sink &sink, std::string_view text)
{
    OutputLine line = classify(text);
    line.end = m_offset;
    line.number = m_lines++;
    m_head.clear();
    m_caretScan = CaretScan::Blanks;
    m_caretColumn = 0;
    sink(line);
}

OutputLine JavacOutputParser::classify(std::string_view text)
{
    const long current = static_cast<long>(m_handedOver + m_messages.size()) - 1;
    const Severity severity = m_messages.empty() ? Severity::Error : m_messages.lastSeverity();

    // The lines under a message with a place: its source line, always
    // printed; the caret line, when javac knows the column; then indented
    // details, until a line that isn't one.
    switch (m_expect) {
    case Expect::Source:
        m_expect = Expect::Caret;
        return {LineRole::Source, severity, current};
    case Expect::Caret:
        m_expect = Expect::Detail;
        if (m_caretScan == CaretScan::Caret) {
            m_messages.setLastColumn(m_caretColumn + 1);
            touched(static_cast<std::size_t>(current));
            return {LineRole::Caret, severity, current};
        }
        [[fallthrough]];
    case Expect::Detail:
        if (!text.empty() && isBlank(text.front())) {
            touched(static_cast<std::size_t>(current));
            // javac indents details by two blanks; deeper indents are their own.
            const std::size_t indent = std::min<std::size_t>(text.find_first_not_of(' '), 2);
            m_messages.appendToLast("\n", maxMessageBytes);
            m_messages.appendToLast(text.substr(std::min(indent, text.size())), maxMessageBytes);
            return {LineRole::Detail, severity, current};
        }
        break;
    case Expect::Anything:
        break;
    }
    m_expect = Expect::Anything;

    Place place;
    if (parsePlace(text, place)) {
        m_messages.add(place.severity, resolved(place.file), place.line, place.text.substr(0, maxMessageBytes));
        m_runs.add(m_handedOver + m_messages.size() - 1, m_messages.lastFile(), place.line);
        ++(place.severity == Severity::Error ? m_errors : m_warnings);
        m_expect = Expect::Source;
        return {LineRole::Message, place.severity, current + 1};
    }
    if (startsWith(text, "error: ")) {
        ++m_errors;
        return {LineRole::Message, Severity::Error, -1};
    }
    if (startsWith(text, "warning: ")) {
        ++m_warnings;
        return {LineRole::Message, Severity::Warning, -1};
    }
    if (startsWith(text, "Note: "))
        return {LineRole::Note, Severity::Error, -1};
    if (isTotal(text))
        return {LineRole::Total, Severity::Error, -1};
    return {LineRole::Plain, Severity::Error, -1};
}

const std::string &JavacOutputParser::resolved(std::string_view file)
{
    // Messages come in runs about one file: join its name once.
    if (file != m_lastFile) {
        m_lastFile = file;
        m_lastResolved = file;
        if (!m_directory.empty() && !file.empty() && file.front() != '/')
            m_lastResolved = (std::filesystem::path(m_directory) / file).lexically_normal().string();
    }
    return m_lastResolved;
}

std::string messageCountText(long errors, long warnings)
{
    std::string text = errors == 0 ? std::string("no errors")
                                   : std::to_string(errors) + (errors == 1 ? " error" : " errors");
    if (warnings > 0)
        text += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    return text;
}

} // namespace kestova
