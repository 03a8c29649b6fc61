// Text entering the document: one rule for every way in, decided by the
// core (textentry.h); here only the control's doors are watched.
#include "editor/ui/RichEdit.h"

#include "editor/textentry.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace {

std::u16string_view utf16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString clipboardText(QClipboard::Mode mode)
{
    const QMimeData *data = QApplication::clipboard()->mimeData(mode);
    return data ? data->text() : QString();
}

} // namespace

bool TRichEdit::CanHold(const QString &text) const
{
    return !kestova::unstorableCharacter(utf16(text), Encoding());
}

std::optional<QByteArray> TRichEdit::Encode(const QString &text) const
{
    if (!CanHold(text))
        return std::nullopt;
    return IsUtf8() ? text.toUtf8() : text.toLatin1();
}

bool TRichEdit::Admits(const QString &text)
{
    if (const auto refused = kestova::unstorableCharacter(utf16(text), Encoding())) {
        m_refusalShown = true;
        emit InputRefusal(QString::fromStdString(kestova::refusalText(*refused, Encoding())));
        return false;
    }
    if (m_refusalShown && !text.isEmpty()) {
        m_refusalShown = false;
        emit InputRefusal(QString());
    }
    return true;
}

void TRichEdit::paste()
{
    if (!isReadOnly() && !Admits(clipboardText(QClipboard::Clipboard)))
        return;
    QsciScintilla::paste();
}

bool TRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // The last guard of every paste and drop, said or not.
    return QsciScintilla::canInsertFromMimeData(source) && CanHold(source->text());
}

// Whether the key was dealt with here: a paste, or text refused.
bool TRichEdit::handledAtEntry(QKeyEvent *event)
{
    if (isReadOnly())
        return false;
    // The paste keys go the way Paste goes, which says why a text stays out.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    const QString text = event->text();
    return !text.isEmpty() && text[0].isPrint() && !Admits(text);
}

void TRichEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly()) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    const QString &commit = event->commitString();
    const bool commitFits = commit.isEmpty() || Admits(commit);
    if (commitFits && CanHold(event->preeditString())) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    // What is being composed is only shown, so it goes quietly; a refused
    // commit was said above. The control takes its shown composition away
    // at every event, so one without it leaves the text as it was.
    QInputMethodEvent kept;
    if (commitFits)
        kept.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QsciScintilla::inputMethodEvent(&kept);
    event->accept();
}

void TRichEdit::mousePressEvent(QMouseEvent *event)
{
    // The middle button pastes the selection, as everywhere on X11.
    if (event->button() == Qt::MiddleButton && !isReadOnly() && QApplication::clipboard()->supportsSelection() &&
        !Admits(clipboardText(QClipboard::Selection))) {
        event->accept();
        return;
    }
    QsciScintilla::mousePressEvent(event);
}

void TRichEdit::takeRefusedDrag(QDragMoveEvent *event) const
{
    // Text the document cannot hold is still taken to the drop, so that the
    // user hears and reads why it stays out, rather than only seeing a
    // no-entry cursor.
    if (!event->isAccepted() && !isReadOnly() && event->mimeData()->hasText() && !event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TRichEdit::dragEnterEvent(QDragEnterEvent *event)
{
    QsciScintilla::dragEnterEvent(event);
    takeRefusedDrag(event);
}

void TRichEdit::dragMoveEvent(QDragMoveEvent *event)
{
    QsciScintilla::dragMoveEvent(event);
    takeRefusedDrag(event);
}

void TRichEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!isReadOnly() && !data->hasUrls() && data->hasText() && !Admits(data->text())) {
        QDragLeaveEvent gone; // takes the drop mark away
        QsciScintilla::dragLeaveEvent(&gone);
        event->ignore(); // a move from elsewhere keeps its text there
        return;
    }
    QsciScintilla::dropEvent(event);
}
