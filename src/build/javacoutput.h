#pragma once
// javac's output read as it streams: what each line is, and the messages
// it holds.
#include "diagnostics/diagnostic.h"
#include "diagnostics/messagestore.h"
#include "diagnostics/pieceparser.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// What one line of the compiler's output is.
enum class LineRole {
    Plain,   // anything the parser doesn't know
    Message, // "FILE:LINE: error: TEXT", or "error: TEXT" / "warning: TEXT" without a place
    Source,  // the source line javac prints under a message
    Caret,   // the line under it whose '^' gives the column
    Detail,  // an indented continuation of the message ("  symbol: ...", "  location: ...")
    Note,    // "Note: ..."
    Total,   // "2 errors", "1 warning"
};

struct OutputLine {
    LineRole role = LineRole::Plain;
    Severity severity = Severity::Error; // for Message lines, and the lines of a located message
    // The located message this line belongs to (an index into messages()),
    // or -1: plain lines, notes, totals and messages without a place.
    long message = -1;
    std::uint64_t end = 0; // stream offset just past this line and its break
    std::uint64_t number = 0; // the line's zero-based number in the output
};

// Reads javac's output as it streams, in pieces cut anywhere, and tells what
// each line is. Lines end where the text control ends them: at LF, CR or CR
// LF, so the n-th line reported is the n-th line the control shows of the
// same bytes.
class JavacOutputParser : public PieceParser {
public:
    using LineSink = std::function<void(const OutputLine &)>;

    // Relative file names in messages are taken from workingDirectory, the
    // compile's directory; empty leaves them as printed.
    explicit JavacOutputParser(std::string workingDirectory = {});

    // Takes the next bytes of the output; calls sink for every line they
    // complete, in order.
    void feed(std::string_view bytes, const LineSink &sink);
    // The output has ended: a last line without a break is reported too.
    void finish(const LineSink &sink);
    // feed() and finish(), gathering what they found for the thread that
    // shows the piece.
    ParsedPiece take(std::string_view bytes) override;
    ParsedPiece takeLast();

    // The messages that point at a source line, in the order they came;
    // take() hands all but the last over instead of keeping them. A
    // message's column and text grow as its caret and detail lines arrive.
    std::vector<Diagnostic> messages() const { return m_messages.unpack(); }
    // Every message line, with or without a place.
    long errors() const { return m_errors; }
    long warnings() const { return m_warnings; }

    // A message's text is kept to this many bytes, however long it runs.
    static constexpr std::size_t maxMessageBytes = 4096;

private:
    enum class Expect { Anything, Source, Caret, Detail };

    // feed() and finish() for any sink: the per-line call is not an
    // indirect one, which showed in the reader thread's time.
    template <typename Sink>
    void feedLines(std::string_view bytes, Sink &sink);
    template <typename Sink>
    void finishLines(Sink &sink);
    template <typename Sink>
    void endLine(Sink &sink, std::string_view text);
    template <typename Parse>
    ParsedPiece gather(std::size_t bytes, Parse parse);
    void touched(std::size_t message) { m_touchedFrom = std::min(m_touchedFrom, message); }
    // What a line is, from its first bytes.
    OutputLine classify(std::string_view text);
    void scanCaret(std::string_view bytes);
    const std::string &resolved(std::string_view file);

    std::string m_directory;
    std::string m_lastFile, m_lastResolved; // the last name in a message, and as joined to m_directory
    PackedMessages m_messages;
    FileRuns m_runs; // of the messages begun since the last gather()
    std::size_t m_handedOver = 0; // messages that take() handed over, before m_messages
    long m_errors = 0;
    long m_warnings = 0;

    // The line being read, when it runs over pieces: its first bytes
    // (enough to tell what it is); and whether it is a caret line, judged as
    // its bytes come so that a caret line of any length gives its column.
    std::string m_head;
    std::uint64_t m_offset = 0; // stream bytes taken so far
    std::uint64_t m_lines = 0;  // lines ended so far
    std::size_t m_touchedFrom = 0; // the first message begun or added to since the last gather()
    // Lines that gather() handed over so far, of messages and to colour,
    // to size the next piece's lists.
    std::uint64_t m_gatheredLines = 0, m_gatheredColours = 0;
    bool m_afterCr = false;     // the line in m_head ended in a CR that closed the last piece
    enum class CaretScan { Blanks, Caret, No } m_caretScan = CaretScan::Blanks;
    long m_caretColumn = 0;     // blanks before the '^'

    Expect m_expect = Expect::Anything;
};

// The status text for a compile's messages: "2 errors, 1 warning", "1 error",
// "no errors".
std::string messageCountText(long errors, long warnings);

} // namespace kestova
