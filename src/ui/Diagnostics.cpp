/*
 * Keeps a list of compiler messages tied to lines of a text control and lets the user walk them by
 * step, double click or Enter. The first line of a message gets an invisible marker whose handle
 * is stored beside the message, so either can be found from the other even after the text has
 * shifted. Stepping and activating both go through SetCurrent, which moves the highlight and the
 * caret; activating also emits a signal. Messages have to be added from top to bottom, because the
 * lookup by line is a binary search.
 */
#include "Diagnostics.h"

#include "RichEdit.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

const QColor errorColour(0xa0, 0x10, 0x10);   // dark red
const QColor warningColour(0x9a, 0x60, 0x00); // dark amber
const QColor currentColour(0xdd, 0xe8, 0xf6); // a pale blue behind the line walked to

constexpr unsigned long bit(int marker)
{
    return 1UL << marker;
}

} // namespace

TDiagnosticList::TDiagnosticList(TRichEdit *edit) : QObject(edit), m_edit(edit)
{
    for (const int marker : {marks::messageHead, marks::messageLine})
        edit->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, static_cast<unsigned long>(marker),
                            static_cast<long>(QsciScintillaBase::SC_MARK_EMPTY));
    edit->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, static_cast<unsigned long>(marks::currentMessage),
                        static_cast<long>(QsciScintillaBase::SC_MARK_BACKGROUND));
    edit->SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, static_cast<unsigned long>(marks::currentMessage),
                        currentColour);
    // Text colour without style bytes: the output's documents carry none.
    for (const auto &[indicator, colour] : {std::pair{marks::errorText, errorColour}, {marks::warningText, warningColour}}) {
        edit->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator),
                            static_cast<long>(QsciScintillaBase::INDIC_TEXTFORE));
        edit->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(indicator), colour);
    }
    edit->installEventFilter(this);
    connect(edit, &TRichEdit::SCN_DOUBLECLICK, this, [this](int, int line, int) {
        // After the control has finished with the click: going to the source
        // activates another window.
        const int index = AtLine(line);
        // The call is queued on this list, so it is dropped if the list is destroyed before it is
        // delivered.
        if (index >= 0)
            QMetaObject::invokeMethod(this, [this, index] { activate(index); }, Qt::QueuedConnection);
    });
}

// Finds the list as a direct child of the control, where the constructor's parent argument puts
// it; null when there is none.
TDiagnosticList *TDiagnosticList::Of(const TRichEdit *edit)
{
    return edit ? edit->findChild<TDiagnosticList *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TDiagnosticList::ColourLine(long line, kestova::Severity severity)
{
    const long start = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const int indicator = severity == kestova::Severity::Error ? marks::errorText : marks::warningText;
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    m_edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

// The two vectors run in parallel, so the returned index serves for both the message and its
// marker handle. walkable goes out only for the first message, when stepping begins to have
// somewhere to go.
int TDiagnosticList::Add(const kestova::Diagnostic &message, long line)
{
    m_messages.push_back(message);
    m_heads.push_back(static_cast<int>(m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERADD,
                                                             static_cast<unsigned long>(line), marks::messageHead)));
    if (m_messages.size() == 1)
        emit walkable();
    return Count() - 1;
}

void TDiagnosticList::AddLine(int, long line)
{
    // A further line belongs to the nearest first line above it.
    m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERADDSET, static_cast<unsigned long>(line),
                          static_cast<long>(bit(marks::messageLine)));
}

void TDiagnosticList::Update(int index, const kestova::Diagnostic &message)
{
    m_messages.at(static_cast<std::size_t>(index)) = message;
}

// Asks the marker rather than a stored line number, so the answer follows edits. It is -1 when the
// marker is gone, and an index out of range throws from at().
long TDiagnosticList::lineOf(int index) const
{
    return m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE,
                                 static_cast<unsigned long>(m_heads.at(static_cast<std::size_t>(index))));
}

int TDiagnosticList::AtLine(long line) const
{
    if (line < 0 || m_messages.empty())
        return -1;
    const long set = m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line));
    if (!(set & static_cast<long>(bit(marks::messageHead) | bit(marks::messageLine))))
        return -1;
    const long head = m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERPREVIOUS, static_cast<unsigned long>(line),
                                            static_cast<long>(bit(marks::messageHead)));
    if (head < 0)
        return -1;
    // Markers keep their order as the text is edited, so the first lines
    // still rise with the index.
    const auto found = std::partition_point(m_heads.begin(), m_heads.end(), [&](int handle) {
        return m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle)) < head;
    });
    if (found == m_heads.end())
        return -1;
    const int index = static_cast<int>(found - m_heads.begin());
    // The search yields the first handle whose line is not above head, so the equality check
    // rejects a near miss. Of several messages starting on one line, the earliest wins.
    return lineOf(index) == head ? index : -1;
}

// With three messages and no current one, stepping forward gives 0 and backward gives 2. Past
// either end it returns -1 and leaves the current message as it was; an empty list gives -1 both
// ways.
int TDiagnosticList::Step(int direction)
{
    const int next = m_current < 0 ? (direction > 0 ? 0 : Count() - 1) : m_current + direction;
    if (next < 0 || next >= Count())
        return -1;
    SetCurrent(next);
    return next;
}

void TDiagnosticList::SetCurrent(int index)
{
    m_current = index;
    m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(marks::currentMessage));
    const long line = lineOf(index);
    if (line < 0)
        return;
    m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERADD, static_cast<unsigned long>(line), marks::currentMessage);
    m_edit->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void TDiagnosticList::activate(int index)
{
    SetCurrent(index);
    emit activated(index);
}

bool TDiagnosticList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Enter with Shift,
        // Ctrl or another modifier passes through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            const long line = m_edit->SendScintilla(
                QsciScintillaBase::SCI_LINEFROMPOSITION,
                static_cast<unsigned long>(m_edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
            // Enter on a message goes there; elsewhere it types a line break.
            if (const int index = AtLine(line); index >= 0) {
                activate(index);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
