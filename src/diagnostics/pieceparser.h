#pragma once
// What a parser finds in a program's output on the thread that reads it,
// and the interface such parsers share.
#include "diagnostics/diagnostic.h"
#include "diagnostics/messagestore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestova {

// What the parser found in one piece of output, made to travel with the
// piece to another thread in the form the thread that shows it keeps: the
// lines that belong to a message, by their zero-based numbers in the
// output, and the messages the piece began or added to, as they stand at
// its end.
struct ParsedPiece {
    // The lines of located messages, in order; the lines between one
    // message's first line and the next one's are the first one's.
    std::vector<long> messageLines;
    // Per message begun in the piece, where in messageLines its first line is.
    std::vector<std::size_t> heads;
    // Every message line, with or without a place, and its severity.
    std::vector<long> colourLines;
    std::vector<Severity> colours;
    // The first of those lines: its number, and the stream offset just past
    // it and its break; ties the numbers to a text's lines.
    std::uint64_t firstNumber = 0, firstEnd = 0;
    std::size_t firstMessage = 0; // the index of the first of messages among all messages
    PackedMessages messages;
    FileRuns files; // the messages begun in the piece, by file

    bool hasLines() const { return !messageLines.empty() || !colourLines.empty(); }
};

// Finds messages in a program's output as it streams, piece by piece, on
// the thread that reads the output.
class PieceParser {
public:
    virtual ~PieceParser() = default;
    // What the next bytes of the output hold; pieces may be cut anywhere.
    virtual ParsedPiece take(std::string_view bytes) = 0;
};

} // namespace kestova
