#pragma once
#include "diagnostics/diagnostic.h"
#include "diagnostics/messagestore.h"
#include "diagnostics/trackedlines.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class TDiagnosticList;
class TLineFollower;
class TRichEdit;

// A compile's messages shown in the editor of their file: a red (error) or
// amber (warning) mark in the margin of the line, a squiggle under the token
// the message points at, and the message when the mouse rests on either.
// Markers and indicators only: they move with the text as it is edited and
// never touch its bytes, its Undo history or its modified flag. They are put
// on a line when it comes into view, so thousands of messages cost nothing
// until they are seen. A control has the marks of its last compile and
// those of the check while typing, in a lighter shade, each kind apart.
class TEditorMarks : public QObject {
    Q_OBJECT
public:
    enum class Kind { Compile, Check };
    // The marks of an editor's text control, made on first use.
    static TEditorMarks *For(TRichEdit *edit, Kind kind = Kind::Compile);
    // The marks a control has, or none.
    static TEditorMarks *Of(const TRichEdit *edit, Kind kind = Kind::Compile);

    // One of the messages to mark: its number among the messages, and its
    // line, which the caller has at hand: looking each up again in the
    // shared messages showed in the time a compile takes to end.
    using Chosen = kestova::MessageAt;
    // Puts the `chosen` of these messages (all of the control's file) in
    // place of the marks it had; `from` is the list they came from. The
    // messages are shared, not copied: a compile's thousands cost little.
    void Set(std::shared_ptr<const kestova::MessageStore> messages, std::vector<Chosen> chosen,
             TDiagnosticList *from);
    void Clear();
    TDiagnosticList *From() const { return m_from; }
    int Count() const { return static_cast<int>(m_chosen.size()); }

    // What the mouse resting at a point of the control shows: the messages
    // of a marked line (over the margin) or of a squiggle; empty elsewhere.
    QString HoverText(int x, int y) const;
    // The same, of every kind of marks the control has.
    static QString HoverTextOf(const TRichEdit *edit, int x, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Look;
    static const Look &lookOf(Kind kind);
    TEditorMarks(TRichEdit *edit, Kind kind);
    // Whether any marks of the control are on it: the margin and the hover
    // serve all kinds.
    bool anyOnControl() const;
    void placeShown();
    void place(std::size_t entry);
    const kestova::Diagnostic &message(std::size_t index) const { return (*m_messages)[m_chosen[index].index]; }

    TRichEdit *m_edit;
    Kind m_kind;
    const Look &m_look;
    QPointer<TDiagnosticList> m_from;
    std::shared_ptr<const kestova::MessageStore> m_messages;
    std::vector<Chosen> m_chosen; // the marked ones among m_messages
    // The messages by line: per entry, the index in m_chosen, its line (kept
    // in step with edits), whether its marks are on the text yet, and
    // whether its line was past the end of the text (a mark on the last
    // line, no squiggle).
    std::vector<std::size_t> m_order;
    kestova::TrackedLines m_lines;
    std::vector<bool> m_placed;
    std::vector<bool> m_pastEnd;
    TLineFollower *m_follower;
};
