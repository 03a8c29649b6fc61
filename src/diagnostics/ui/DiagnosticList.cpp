#include "diagnostics/ui/DiagnosticList.h"

#include "editor/ui/DocumentWindow.h"
#include "diagnostics/ui/LineFollower.h"
#include "output/ui/OutputView.h"
#include "editor/ui/MarkerNumbers.h"
#include "editor/ui/RichEdit.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

const QColor errorColour(0xa0, 0x10, 0x10);   // dark red
const QColor warningColour(0x9a, 0x60, 0x00); // dark amber
const QColor currentColour(0xdd, 0xe8, 0xf6); // a pale blue behind the line walked to

} // namespace

TDiagnosticList::TDiagnosticList(TRichEdit *edit) : QObject(edit), m_edit(edit)
{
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
    edit->viewport()->installEventFilter(this);
    m_follower = new TLineFollower(edit, {&m_lines, &m_colourLines});
    connect(edit, &TRichEdit::SCN_DOUBLECLICK, this, [this](int, int line, int) {
        // After the control has finished with the click: going to the source
        // activates another window.
        const int index = AtLine(line);
        if (index >= 0)
            QMetaObject::invokeMethod(this, [this, index] { activate(index); }, Qt::QueuedConnection);
    });
}

TDiagnosticList::TDiagnosticList(TOutputView *view) : QObject(view), m_view(view)
{
    connect(view, &TOutputView::LineActivated, this, [this](long line) {
        // Looked up again when it runs: output that came in between may
        // have pushed older messages out and numbered the rest anew.
        if (AtLine(line) >= 0)
            QMetaObject::invokeMethod(this, [this, line] {
                if (const int index = AtLine(line); index >= 0)
                    activate(index);
            }, Qt::QueuedConnection);
    });
}

QColor TDiagnosticList::ErrorColour()
{
    return errorColour;
}

TDiagnosticList *TDiagnosticList::Of(const TDocumentWindow *window)
{
    return window ? window->findChild<TDiagnosticList *>() : nullptr;
}

void TDiagnosticList::syncLines() const
{
    if (m_follower)
        m_follower->Sync();
}

void TDiagnosticList::Take(kestova::ParsedPiece &found, long firstLine)
{
    syncLines();
    const bool hadMessages = Count() > 0;
    m_messages->append(found.firstMessage, std::move(found.messages));
    m_files.join(std::move(found.files));
    // The piece's lines join as the batches they are; only the few numbers
    // per message are added one by one.
    for (const std::size_t head : found.heads)
        m_heads.push_back(m_lines.size() + head);
    m_lines.append(std::move(found.messageLines), firstLine);
    m_colours.insert(m_colours.end(), found.colours.begin(), found.colours.end());
    m_coloured.resize(m_coloured.size() + found.colourLines.size(), false);
    m_colourLines.append(std::move(found.colourLines), firstLine);
    if (!hadMessages && Count() > 0)
        emit walkable();
}

void TDiagnosticList::ColourShown()
{
    if (!m_edit)
        return;
    syncLines();
    const auto [first, last] = m_edit->ShownLines();
    for (std::size_t i = m_colourLines.firstAtOrBelow(first); i < m_colourLines.size() && m_colourLines[i] <= last; ++i) {
        if (m_coloured[i])
            continue;
        m_coloured[i] = true;
        const auto line = static_cast<unsigned long>(m_colourLines[i]);
        const long start = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        const int indicator = m_colours[i] == kestova::Severity::Error ? marks::errorText : marks::warningText;
        m_edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        m_edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    }
}

int TDiagnosticList::Add(kestova::Diagnostic message, long line)
{
    syncLines();
    m_files.add(m_messages->size(), message.file, message.line);
    m_messages->push_back(std::move(message));
    m_heads.push_back(m_lines.size());
    m_lines.push_back(line);
    if (Count() == 1)
        emit walkable();
    return Count() - 1;
}

void TDiagnosticList::AddLine(long line)
{
    syncLines();
    m_lines.push_back(line);
}

void TDiagnosticList::DropAbove(long line)
{
    m_lines.dropAbove(line);
    // A message goes once the next one begins at or after the first entry
    // kept: all its own lines were dropped.
    std::size_t gone = 0;
    while (gone < m_heads.size() && (gone + 1 < m_heads.size() ? m_heads[gone + 1] : m_lines.size()) <= m_lines.first())
        ++gone;
    if (gone == 0)
        return;
    // Those who hold the messages keep theirs whole; copied before anything
    // else changes, as the copy may find no memory.
    if (m_messages.use_count() > 1)
        m_messages = std::make_shared<kestova::MessageStore>(*m_messages);
    m_heads.erase(m_heads.begin(), m_heads.begin() + static_cast<std::ptrdiff_t>(gone));
    m_dropped += gone;
    m_messages->dropBefore(m_dropped);
    m_files.dropBefore(m_dropped);
}

long TDiagnosticList::firstLineOf(std::size_t message) const
{
    return m_lines[std::max(m_heads.at(message - m_dropped), m_lines.first())];
}

int TDiagnosticList::AtLine(long line) const
{
    syncLines();
    const std::size_t entry = m_lines.lastAtOrAbove(line);
    if (entry == kestova::TrackedLines::none || m_lines[entry] != line)
        return -1;
    return static_cast<int>(std::upper_bound(m_heads.begin(), m_heads.end(), entry) - m_heads.begin()) - 1;
}

int TDiagnosticList::Current() const
{
    return m_current >= static_cast<long>(m_dropped) ? static_cast<int>(m_current - static_cast<long>(m_dropped)) : -1;
}

int TDiagnosticList::Step(int direction)
{
    const auto first = static_cast<long>(m_dropped), end = first + Count();
    long next = m_current < 0 ? (direction > 0 ? first : end - 1) : m_current + direction;
    // Next from a message that made way is the first one kept.
    if (direction > 0)
        next = std::max(next, first);
    if (next < first || next >= end)
        return -1;
    SetCurrent(static_cast<int>(next - first));
    return static_cast<int>(next - first);
}

void TDiagnosticList::SetCurrent(int index)
{
    syncLines();
    const std::size_t message = m_dropped + static_cast<std::size_t>(index);
    if (m_view) {
        m_current = static_cast<long>(message);
        m_view->SetMarkedLine(firstLineOf(message));
        m_view->GoToPlace(firstLineOf(message) + 1, 1);
        return;
    }
    // The mark sits where the message it marked starts, followed through
    // edits as markers are; removing it there spares a pass over all lines.
    if (m_current >= 0)
        m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE,
                              static_cast<unsigned long>(firstLineOf(static_cast<std::size_t>(m_current))),
                              static_cast<long>(marks::currentMessage));
    m_current = static_cast<long>(message);
    const long line = firstLineOf(message);
    m_edit->SendScintilla(QsciScintillaBase::SCI_MARKERADD, static_cast<unsigned long>(line), marks::currentMessage);
    m_edit->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void TDiagnosticList::SelectFirst()
{
    if (Count() == 0)
        return;
    syncLines();
    const long line = firstLineOf(m_dropped);
    if (m_view) {
        m_view->GoToPlace(line + 1, 1);
        return;
    }
    const long start = m_edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = m_edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    m_edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
}

void TDiagnosticList::activate(int index)
{
    SetCurrent(index);
    emit activated(index);
}

bool TDiagnosticList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_edit->viewport() && !m_colourLines.empty())
        ColourShown();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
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
