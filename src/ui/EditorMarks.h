#pragma once
#include "diagnostic.h"

#include <QObject>
#include <QPointer>
#include <vector>

class TDiagnosticList;
class TRichEdit;

// A compile's messages shown in the editor of their file: a red (error) or
// amber (warning) mark in the margin of the line, a squiggle under the token
// the message points at, and the message when the mouse rests on either.
// Markers and indicators only: they move with the text as it is edited and
// never touch its bytes, its Undo history or its modified flag.
class TEditorMarks : public QObject {
    Q_OBJECT
public:
    // The marks of an editor's text control, made on first use.
    static TEditorMarks *For(TRichEdit *edit);
    // The marks a control has, or none.
    static TEditorMarks *Of(const TRichEdit *edit);

    // Puts these messages (all of the control's file) in place of the marks
    // it had; `from` is the list they came from.
    void Set(const std::vector<kestova::Diagnostic> &messages, TDiagnosticList *from);
    void Clear();
    TDiagnosticList *From() const { return m_from; }
    int Count() const { return static_cast<int>(m_messages.size()); }

    // What the mouse resting at a point of the control shows: the messages
    // of a marked line (over the margin) or of a squiggle; empty elsewhere.
    QString HoverText(int x, int y) const;

private:
    explicit TEditorMarks(TRichEdit *edit);

    TRichEdit *m_edit;
    QPointer<TDiagnosticList> m_from;
    std::vector<kestova::Diagnostic> m_messages;
    std::vector<int> m_handles; // per message, its margin marker's handle
};
