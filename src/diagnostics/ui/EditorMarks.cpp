/*
 * Draws messages on the lines of an editor, as margin marks and squiggles, and finds the text to
 * show when the mouse rests on them. Set() sorts the chosen messages by line into parallel entries
 * (index, line, placed, past the end), and placeShown() draws those in view, at once and again
 * ahead of paints. The follower shifts m_lines as the text is edited, so Sync() has to run before
 * they are read. The kinds on one control have their own markers and squiggles but share the
 * margin and the dwell time, which Clear() switches off once no kind has messages left.
 */
#include "diagnostics/ui/EditorMarks.h"

#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/LineFollower.h"
#include "editor/ui/MarkerNumbers.h"
#include "editor/ui/RichEdit.h"

#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace {

using Sci = QsciScintillaBase;

// HoverText() adds the widths of margin 0 and this one to find where the text begins, so another
// number here needs a change there too.
constexpr int markMargin = 1;
constexpr int markMarginWidth = 14;
constexpr int dwellMs = 400;

// All marks of a control, of any kind.
QList<TEditorMarks *> marksOf(const TRichEdit *edit)
{
    // The constructor passes the control as QObject parent, so marks are already found here while
    // their own constructor body runs.
    return edit->findChildren<TEditorMarks *>(QString(), Qt::FindDirectChildrenOnly);
}

bool isError(const kestova::Diagnostic &message)
{
    return message.severity == kestova::Severity::Error;
}

// Whatever is not an error reads as a warning, the same choice place() makes for the marker and
// the squiggle.
QString shownText(const kestova::Diagnostic &message)
{
    return (isError(message) ? QStringLiteral("error: ") : QStringLiteral("warning: ")) +
           QString::fromUtf8(message.message.data(), static_cast<qsizetype>(message.message.size()));
}

} // namespace

// A kind's markers, indicators and colours.
struct TEditorMarks::Look {
    int errorMark, warningMark, errorSquiggle, warningSquiggle;
    QColor error, warning;
    // One bit per marker number, as a margin's mask wants it: markers 3 and 4 would give 8 + 16 =
    // 24.
    int mask() const { return (1 << errorMark) | (1 << warningMark); }
};

// The looks are function statics, so the reference kept in m_look stays valid as long as the marks
// live.
const TEditorMarks::Look &TEditorMarks::lookOf(Kind kind)
{
    // A compile's marks: red and amber; the check's: the same, lighter.
    static const Look compile{marks::errorMark, marks::warningMark, marks::errorSquiggle, marks::warningSquiggle,
                                            QColor(0xd0, 0x10, 0x10), QColor(0xe0, 0x98, 0x00)};
    static const Look check{marks::checkErrorMark, marks::checkWarningMark, marks::checkErrorSquiggle,
                                          marks::checkWarningSquiggle, QColor(0xf0, 0x90, 0x90),
                                          QColor(0xf0, 0xcc, 0x80)};
    return kind == Kind::Compile ? compile : check;
}

TEditorMarks::TEditorMarks(TRichEdit *edit, Kind kind) : QObject(edit), m_edit(edit), m_kind(kind), m_look(lookOf(kind))
{
    const auto ul = [](int n) { return static_cast<unsigned long>(n); };
    for (const auto &[marker, squiggle, colour] :
         {std::tuple{m_look.errorMark, m_look.errorSquiggle, m_look.error},
          std::tuple{m_look.warningMark, m_look.warningSquiggle, m_look.warning}}) {
        edit->SendScintilla(Sci::SCI_MARKERDEFINE, ul(marker), static_cast<long>(Sci::SC_MARK_CIRCLE));
        edit->SendScintilla(Sci::SCI_MARKERSETBACK, ul(marker), colour);
        edit->SendScintilla(Sci::SCI_MARKERSETFORE, ul(marker), colour.darker(150));
        edit->SendScintilla(Sci::SCI_INDICSETSTYLE, ul(squiggle), static_cast<long>(Sci::INDIC_SQUIGGLE));
        edit->SendScintilla(Sci::SCI_INDICSETFORE, ul(squiggle), colour);
    }
    edit->SendScintilla(Sci::SCI_SETMARGINTYPEN, ul(markMargin), static_cast<long>(Sci::SC_MARGIN_SYMBOL));
    // Adds to the margin's mask rather than replacing it, or the marks of the kind made earlier
    // would no longer show there.
    edit->SendScintilla(Sci::SCI_SETMARGINMASKN, ul(markMargin),
                        edit->SendScintilla(Sci::SCI_GETMARGINMASKN, ul(markMargin)) | m_look.mask());
    // One tip for the marks of all kinds, shown by the control's first marks.
    if (marksOf(edit).front() == this) {
        // Marks made later need no connection of their own: HoverTextOf() looks up the control's
        // marks anew at each dwell.
        connect(edit, &TRichEdit::SCN_DWELLSTART, this, [this](int, int x, int y) {
            const QString text = HoverTextOf(m_edit, x, y);
            if (!text.isEmpty())
                QToolTip::showText(m_edit->viewport()->mapToGlobal(QPoint(x, y)), text, m_edit);
        });
        connect(edit, &TRichEdit::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    }
    // The follower keeps the address of m_lines, so Clear() and Set() change its content in place.
    m_follower = new TLineFollower(edit, {&m_lines});
    // The marks belong to the text they were made for.
    connect(edit, &TRichEdit::DocumentReplaced, this, &TEditorMarks::Clear);
    // The text is painted on the viewport, so that is where the paint events arrive, not at the
    // control itself.
    edit->viewport()->installEventFilter(this);
}

TEditorMarks *TEditorMarks::Of(const TRichEdit *edit, Kind kind)
{
    if (!edit)
        return nullptr;
    for (TEditorMarks *marks : marksOf(edit))
        if (marks->m_kind == kind)
            return marks;
    return nullptr;
}

TEditorMarks *TEditorMarks::For(TRichEdit *edit, Kind kind)
{
    TEditorMarks *marks = Of(edit, kind);
    return marks ? marks : new TEditorMarks(edit, kind);
}

// Asks for chosen messages, not for marks drawn, since drawing waits until a line is in view.
bool TEditorMarks::anyOnControl() const
{
    const auto marks = marksOf(m_edit);
    return std::any_of(marks.begin(), marks.end(), [](const TEditorMarks *m) { return !m->m_chosen.empty(); });
}

void TEditorMarks::Clear()
{
    // Nothing chosen, nothing on the text: a first compile spares the
    // passes over every line.
    if (m_chosen.empty())
        return;
    for (const int marker : {m_look.errorMark, m_look.warningMark})
        m_edit->SendScintilla(Sci::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
    const long length = m_edit->SendScintilla(Sci::SCI_GETLENGTH);
    for (const int squiggle : {m_look.errorSquiggle, m_look.warningSquiggle}) {
        // The clearing call works on the current indicator, so this has to come first; the other
        // kind's squiggles stay.
        m_edit->SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(squiggle));
        m_edit->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    // Emptied before anyOnControl() asks, or these marks would count themselves and the margin
    // would stay open.
    m_chosen.clear();
    if (!anyOnControl()) {
        m_edit->SendScintilla(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(markMargin), 0L);
        m_edit->SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(Sci::SC_TIME_FOREVER));
    }
    m_messages = nullptr;
    m_order.clear();
    m_lines = {};
    m_placed.clear();
    m_pastEnd.clear();
    m_from = nullptr;
}

void TEditorMarks::Set(std::shared_ptr<const kestova::MessageStore> messages, std::vector<Chosen> chosen,
                       TDiagnosticList *from)
{
    Clear();
    // An edit made before these messages came is in their lines already.
    m_follower->Sync();
    if (chosen.empty())
        return;
    // Held by a QPointer, so it turns null when the list is deleted; the messages stay readable
    // through the shared store.
    m_from = from;
    m_messages = std::move(messages);
    m_chosen = std::move(chosen);
    m_order.resize(m_chosen.size());
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    const auto byLine = [&](std::size_t a, std::size_t b) { return m_chosen[a].line < m_chosen[b].line; };
    // javac mostly reports a file's lines in order already.
    if (!std::is_sorted(m_order.begin(), m_order.end(), byLine))
        std::stable_sort(m_order.begin(), m_order.end(), byLine);
    const long lastLine = m_edit->SendScintilla(Sci::SCI_GETLINECOUNT) - 1;
    m_pastEnd.reserve(m_order.size());
    for (const std::size_t index : m_order) {
        const long line = m_chosen[index].line - 1; // zero-based
        m_lines.push_back(std::clamp(line, 0L, lastLine));
        m_pastEnd.push_back(line > lastLine);
    }
    // Goes by entry, as m_lines does, not by the index in m_chosen.
    m_placed.assign(m_chosen.size(), false);
    m_edit->SendScintilla(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(markMargin),
                          static_cast<long>(markMarginWidth));
    m_edit->SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(dwellMs));
    // Now rather than at the paint, where the marks would ask for another.
    placeShown();
}

bool TEditorMarks::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the viewport handles the paint, so marks for lines just scrolled into
    // view are there in time.
    if (event->type() == QEvent::Paint && !m_chosen.empty())
        placeShown();
    return QObject::eventFilter(watched, event);
}

void TEditorMarks::placeShown()
{
    m_follower->Sync();
    const auto [first, last] = m_edit->ShownLines();
    for (std::size_t entry = m_lines.firstAtOrBelow(first); entry < m_lines.size() && m_lines[entry] <= last; ++entry)
        if (!m_placed[entry])
            place(entry);
}

void TEditorMarks::place(std::size_t entry)
{
    // Set ahead of the early returns, so a message that gets no squiggle is not tried again at the
    // next paint.
    m_placed[entry] = true;
    const std::size_t index = m_order[entry];
    const kestova::Diagnostic &message = this->message(index);
    const auto line = static_cast<unsigned long>(m_lines[entry]);
    m_edit->SendScintilla(Sci::SCI_MARKERADD, line,
                          static_cast<long>(isError(message) ? m_look.errorMark : m_look.warningMark));
    // Without a column, or on a line that merely stands in for the one meant, there is no token to
    // underline; the margin mark is enough.
    if (message.column < 1 || m_pastEnd[entry])
        return;
    // The token the caret points at: a word, or the one character there
    // (the last of the line when javac points just past it).
    const long start = m_edit->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_edit->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    // Counts characters, not bytes, so column 4 is three characters past the start in UTF-8 too.
    // The control answers 0 beyond the end of the text, so the result can lie before the line as
    // well as after it.
    long from = m_edit->SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), message.column - 1);
    // On a line from 100 to 105, column 6 gives 105, which is its end, and falls back to 104.
    if (from < start || from >= end)
        from = m_edit->SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(end));
    // An empty line has nothing to underline, and the position before its end belongs to the line
    // above.
    if (from < start || start == end)
        return;
    // With 1 as the last argument the search covers word characters only, so on a bracket or an
    // operator it stays at `from` and the single character is taken.
    long to = m_edit->SendScintilla(Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(from), 1L);
    if (to <= from)
        to = m_edit->SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(from));
    // The fill uses the control's current indicator and value, so both are set before it.
    m_edit->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                          static_cast<unsigned long>(isError(message) ? m_look.errorSquiggle : m_look.warningSquiggle));
    // The value names the message, for the hover.
    m_edit->SendScintilla(Sci::SCI_SETINDICATORVALUE, static_cast<unsigned long>(index + 1));
    // The last argument is a length, not a position, and the min keeps it within the line.
    m_edit->SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), std::min(to, end) - from);
}

// Over the margin the messages are found by line, so those without a squiggle show too; over the
// text they are found by the indicator's value.
QString TEditorMarks::HoverText(int x, int y) const
{
    if (m_chosen.empty())
        return {};
    QStringList texts;
    const long marginEnd = m_edit->SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0UL) +
                           m_edit->SendScintilla(Sci::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(markMargin));
    if (x < marginEnd) {
        // Asks at the x where the text begins, so that y alone decides the line.
        const long position = m_edit->SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(marginEnd), static_cast<long>(y));
        const long line = m_edit->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        m_follower->Sync();
        for (std::size_t entry = m_lines.firstAtOrBelow(line); entry < m_lines.size() && m_lines[entry] == line; ++entry)
            texts << shownText(message(m_order[entry]));
    } else {
        // This form answers -1 when no character is near the point, so the blank space beside a
        // short line shows nothing.
        const long position = m_edit->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(x), static_cast<long>(y));
        if (position < 0)
            return {};
        for (const int squiggle : {m_look.errorSquiggle, m_look.warningSquiggle}) {
            // The value is the index plus one, as 0 means no squiggle here: 3 stands for
            // m_chosen[2].
            const long value = m_edit->SendScintilla(Sci::SCI_INDICATORVALUEAT, static_cast<unsigned long>(squiggle), position);
            if (value > 0 && static_cast<std::size_t>(value) <= m_chosen.size())
                texts << shownText(message(static_cast<std::size_t>(value) - 1));
        }
    }
    return texts.join(QLatin1Char('\n'));
}

QString TEditorMarks::HoverTextOf(const TRichEdit *edit, int x, int y)
{
    QStringList texts;
    for (const TEditorMarks *marks : marksOf(edit))
        if (const QString text = marks->HoverText(x, y); !text.isEmpty())
            texts << text;
    return texts.join(QLatin1Char('\n'));
}
