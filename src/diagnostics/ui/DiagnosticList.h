#pragma once
#include "diagnostics/diagnostic.h"
#include "diagnostics/messagestore.h"
#include "diagnostics/pieceparser.h"
#include "diagnostics/trackedlines.h"

#include <QColor>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

class TDocumentWindow;
class TLineFollower;
class TOutputView;
class TRichEdit;

// The messages of an output window tied to its lines: the colours of
// message lines, double-click or Enter on any line of a message, the mark on
// the message walked to last, and the walk itself for Next and Previous
// Error. Everything it puts on the text is a marker and indicators, which
// never touch the bytes, the Undo history or the modified flag; its lines
// follow the user's edits of the output as markers would. Lines are
// coloured when they come into view, so thousands of messages cost little
// beyond their reading.
//
// How an output window uses it: create one over its RichEdit1, or over the
// view that shows a run's output, before the window is added to the frame
// (the frame finds it with Of() and connects `activated` to its go-to-source
// operation; Next and Previous Error find it the same way). As output
// arrives, Take() what the compiler-output parser found in it, or Add() each
// message that points into a source file at its first output line and then
// AddLine() its further lines; then ColourShown(). Over a view that keeps
// only the last of the output, DropAbove() its first line kept as it moves.
// Lines are the text's zero-based line numbers at the time of the call.
class TDiagnosticList : public QObject {
    Q_OBJECT
public:
    explicit TDiagnosticList(TRichEdit *edit);
    // Over a read-only output view: its lines never move, and its own
    // background marks the message walked to.
    explicit TDiagnosticList(TOutputView *view);

    // The colour of error lines, for other views of errors to match.
    static QColor ErrorColour();

    // The list of an output window, over its text control or its view, or none.
    static TDiagnosticList *Of(const TDocumentWindow *window);

    // Lines are added in the order of the output, each at or below the last.
    // What the parser found in a piece of compiler output: its message lines
    // coloured, its messages added and those of earlier pieces updated as
    // they grew; a line numbered n by the parser is the control's line
    // firstLine + n.
    void Take(kestova::ParsedPiece &found, long firstLine);
    // Puts the colours on the lines in view. A paint does it too, but then
    // the colours ask for a second paint: after text arrives, before the
    // paint it asks for, is the time.
    void ColourShown();
    // Returns the message's index: messages are numbered in the order added.
    int Add(kestova::Diagnostic message, long line);
    // A further line of the message added last, at or below the lines
    // added so far.
    void AddLine(long line);
    // Over a view: the output's lines above `line` were dropped. Their ties
    // go, and the messages with no line left; the messages kept are
    // numbered again from 0, in the same order.
    void DropAbove(long line);

    int Count() const { return static_cast<int>(m_heads.size()); }
    const kestova::Diagnostic &At(int index) const { return m_messages->at(m_dropped + static_cast<std::size_t>(index)); }
    // The messages themselves, for those that show them elsewhere and may
    // outlive the list; they grow and change as the list does. Where the
    // oldest make way while they are held, the holders keep those they had
    // and the list goes on with a copy.
    std::shared_ptr<const kestova::MessageStore> Messages() const { return m_messages; }
    // The messages that point into a source file, grouped by it as they came.
    const kestova::FileRuns &Files() const { return m_files; }

    // The message on an output line (its first line or a further one), or -1.
    int AtLine(long line) const;
    // The message walked to last, or -1 (also once it made way).
    int Current() const;
    // The next message after the current one (direction 1) or before it
    // (-1), marked as current; -1 past either end, the current one kept.
    // With none current, 1 gives the first and -1 the last.
    int Step(int direction);
    // Marks a message as current and puts the output's caret on its line.
    void SetCurrent(int index);
    // Selects the first message's first line, the caret on it, without
    // making it current: Enter goes to it, and so does the next step.
    void SelectFirst();

signals:
    // The user asked to go to a message's place (double-click or Enter).
    void activated(int index);
    // The first message arrived, so there is something to walk.
    void walkable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate(int index);
    void syncLines() const;
    // The message's first line still shown; the index counts all messages.
    long firstLineOf(std::size_t message) const;

    TRichEdit *m_edit = nullptr;
    TOutputView *m_view = nullptr;
    // The store and the file runs number the messages from the first ever
    // added; the list's own numbers start at the first one kept.
    std::shared_ptr<kestova::MessageStore> m_messages = std::make_shared<kestova::MessageStore>();
    std::size_t m_dropped = 0; // messages that made way
    kestova::FileRuns m_files;
    // The output lines of all messages, in batches as the parser found them:
    // a message's lines run from its first up to the next message's first.
    kestova::TrackedLines m_lines;
    std::deque<std::size_t> m_heads; // per message kept, where its first line is in m_lines
    kestova::TrackedLines m_colourLines;   // lines to colour, and per line:
    std::vector<kestova::Severity> m_colours;
    std::vector<bool> m_coloured;          // whether its colour is on the text yet
    TLineFollower *m_follower = nullptr; // over a text control only
    long m_current = -1; // counting all messages, as the store does
};
