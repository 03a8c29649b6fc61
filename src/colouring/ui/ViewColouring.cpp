#include "colouring/ui/ViewColouring.h"

#include "colouring/ui/Highlighting.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <QTimer>
#include <algorithm>
#include <string>

namespace {

using Sci = QsciScintillaBase;
using Point = kestova::ColourCheckpoints::Point;

// A starting line at least every this many lines, where the lexer allows.
constexpr long kSpacing = 256;
// A place this close below a starting line is coloured from it, scanned or not.
constexpr long kExactReach = 4096;
// How far above a place the scan has not reached yet a guess starts.
constexpr long kGuessBack = 256;
// What the scan lexes at one go: about a millisecond's work.
constexpr long kChunk = 128 * 1024;
// Lines kept coloured: past this, the colours of lines far from view go.
constexpr long kKeptLines = 20000;
// After an edit the scan waits this long for the next one (ms): typing
// near the top of a big file would otherwise restart it at every key.
constexpr int kScanPause = 100;

long send(const QsciScintillaBase &s, unsigned message, long wParam = 0, long lParam = 0)
{
    return s.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

// Whether the lexer can start at a line with only this carried into it.
// Some states make it read further back than one line: a preprocessor line
// (never in Java, but the lexer is shared with C), a tag whose attributes run
// over lines, and any line continued by a backslash.
bool restartable(kestova::Language language, kestova::LexerState state, bool continued)
{
    if (continued)
        return false;
    switch (language) {
    case kestova::Language::None:
        break;
    case kestova::Language::Java: {
        const int style = state.style & 0x3f; // without the inactive-code bit
        return style != QsciLexerJava::PreProcessor && style != QsciLexerJava::PreProcessorComment &&
               style != QsciLexerJava::PreProcessorCommentLineDoc;
    }
    case kestova::Language::Html:
        return state.style == QsciLexerHTML::Default || state.style == QsciLexerHTML::JavaScriptStart ||
               state.style == QsciLexerHTML::JavaScriptDefault;
    }
    return false;
}

std::unique_ptr<QsciScintillaBase> makeScratch(kestova::Language language, long codePage)
{
    auto s = std::make_unique<QsciScintillaBase>();
    send(*s, Sci::SCI_SETUNDOCOLLECTION, 0);
    send(*s, Sci::SCI_SETCODEPAGE, codePage);
    setDocumentLanguage(*s, language);
    return s;
}

// Empties the copy and, past the top, puts in a line that leaves the
// lexer in `point`'s state.
void seed(QsciScintillaBase &s, const Point &point)
{
    send(s, Sci::SCI_CLEARALL);
    if (point.line == 0)
        return;
    s.SendScintilla(Sci::SCI_APPENDTEXT, 1UL, "\n");
    send(s, Sci::SCI_STARTSTYLING, 0);
    send(s, Sci::SCI_SETSTYLING, 1, point.state.style);
    send(s, Sci::SCI_SETLINESTATE, 0, point.state.lineState);
}

} // namespace

TViewColouring::TViewColouring(IViewColouredText &text, kestova::Language language, int indicator)
    : m_text(text), m_edit(&text.Control()), m_indicator(indicator), m_language(language),
      m_colours(styleColours(language)), m_points(kSpacing),
      m_view(makeScratch(language, send(*m_edit, Sci::SCI_GETCODEPAGE))),
      m_scan(makeScratch(language, send(*m_edit, Sci::SCI_GETCODEPAGE))), m_scanTimer(new QTimer(this))
{
    send(*m_edit, Sci::SCI_INDICSETSTYLE, m_indicator, Sci::INDIC_TEXTFORE);
    send(*m_edit, Sci::SCI_INDICSETFLAGS, m_indicator, Sci::SC_INDICFLAG_VALUEBEFORE);
    text.NoticeChangesAhead();
    connect(m_edit, &Sci::SCN_MODIFIED, this, [this](int position, int type) {
        if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
            return;
        const long line = m_text.LineAt(position);
        m_editedOn = m_editedOn < 0 ? line : std::min(m_editedOn, line);
    });
    connect(m_edit, &Sci::SCN_STYLENEEDED, this, &TViewColouring::colourShown);
    connect(m_scanTimer, &QTimer::timeout, this, &TViewColouring::scanSome);
    m_scanTimer->start(0);
}

TViewColouring::~TViewColouring()
{
    send(*m_edit, Sci::SCI_SETINDICATORCURRENT, m_indicator);
    send(*m_edit, Sci::SCI_INDICATORCLEARRANGE, 0, send(*m_edit, Sci::SCI_GETLENGTH));
}

bool TViewColouring::Scanned() const
{
    return m_editedOn < 0 && m_points.scanned() >= send(*m_edit, Sci::SCI_GETLINECOUNT);
}

long TViewColouring::lineStart(long line) const
{
    return line >= send(*m_edit, Sci::SCI_GETLINECOUNT) ? send(*m_edit, Sci::SCI_GETLENGTH)
                                                         : send(*m_edit, Sci::SCI_POSITIONFROMLINE, line);
}

void TViewColouring::copyLines(QsciScintillaBase &to, long from, long end) const
{
    for (const std::string_view piece : m_text.BytesIn(lineStart(from), lineStart(end)))
        if (!piece.empty())
            to.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
}

void TViewColouring::applyEdits()
{
    if (m_editedOn < 0)
        return;
    m_coloured.editedOn(m_editedOn);
    m_points.editedOn(m_editedOn);
    if (m_editedOn < m_scanEnd)
        m_scanEnd = -1; // the scan's copy is out of date
    m_editedOn = -1;
    m_scanTimer->start(kScanPause);
}

void TViewColouring::colourShown()
{
    applyEdits();
    const long lines = send(*m_edit, Sci::SCI_GETLINECOUNT);
    const auto [first, last] = m_text.ShownLines();
    const long end = std::min(last + 1, lines);
    const long from = m_coloured.firstUncoloured(first, end);
    if (from >= end)
        return;
    // From the starting line above, when it is near or the scan has been
    // here; else as if the text began a little above.
    const Point &point = m_points.before(from);
    const bool exact = from - point.line <= kExactReach || m_points.scanned() >= from;
    const Point start = exact ? point : Point{std::max(point.line, from - kGuessBack), {}};
    seed(*m_view, exact ? start : Point{});
    copyLines(*m_view, start.line, end);
    const long seedLength = exact && start.line > 0 ? 1 : 0;
    send(*m_view, Sci::SCI_COLOURISE, seedLength, -1);

    const long offset = lineStart(start.line) - seedLength; // the document's position of the copy's start
    const long a = lineStart(from), b = lineStart(end);
    std::string styled(static_cast<std::size_t>(2 * (b - a) + 2), '\0');
    m_view->SendScintilla(Sci::SCI_GETSTYLEDTEXT, a - offset, b - offset, styled.data());
    std::string styles(static_cast<std::size_t>(b - a), '\0');
    for (std::size_t i = 0; i < styles.size(); ++i)
        styles[i] = styled[2 * i + 1];
    fill(kestova::colourRuns(styles, a, m_colours));
    if (exact) {
        m_coloured.add(from, end);
    } else {
        m_waitingFor = from;
        m_scanTimer->start(0);
    }
    if (m_coloured.colouredSinceSweep() > kKeptLines)
        sweep(first, end);
}

void TViewColouring::fill(const std::vector<kestova::ColourRun> &runs)
{
    // A run that already has its colour changes nothing, and so costs no
    // repaint: most of a view coloured anew after an edit is like that.
    send(*m_edit, Sci::SCI_SETINDICATORCURRENT, m_indicator);
    for (const kestova::ColourRun &run : runs) {
        if (run.colour == kestova::StyleColours::plain) {
            send(*m_edit, Sci::SCI_INDICATORCLEARRANGE, run.start, run.length);
        } else {
            send(*m_edit, Sci::SCI_SETINDICATORVALUE, static_cast<long>(run.colour | Sci::SC_INDICVALUEBIT));
            send(*m_edit, Sci::SCI_INDICATORFILLRANGE, run.start, run.length);
        }
    }
}

void TViewColouring::sweep(long first, long end)
{
    const long from = std::max(0L, first - kKeptLines / 4), to = end + kKeptLines / 4;
    const long a = lineStart(from), b = lineStart(to), length = send(*m_edit, Sci::SCI_GETLENGTH);
    send(*m_edit, Sci::SCI_SETINDICATORCURRENT, m_indicator);
    send(*m_edit, Sci::SCI_INDICATORCLEARRANGE, 0, a);
    send(*m_edit, Sci::SCI_INDICATORCLEARRANGE, b, length - b);
    m_coloured.sweptTo(from, to);
}

void TViewColouring::scanSome()
{
    applyEdits();
    const long lines = send(*m_edit, Sci::SCI_GETLINECOUNT);
    if (m_points.scanned() >= lines) {
        m_scanTimer->stop();
        send(*m_scan, Sci::SCI_CLEARALL);
        m_scanEnd = -1;
        return;
    }
    m_scanTimer->setInterval(0);
    QsciScintillaBase &s = *m_scan;
    if (m_scanEnd < 0) {
        const Point &point = m_points.last();
        seed(s, point);
        m_scanFirst = point.line > 0 ? point.line - 1 : 0;
        m_scanEnd = point.line;
    }
    // Whole lines, at least one.
    const long end = std::min(
        lines, std::max(m_scanEnd + 1, send(*m_edit, Sci::SCI_LINEFROMPOSITION, lineStart(m_scanEnd) + kChunk) + 1));
    const long copied = send(s, Sci::SCI_GETLENGTH);
    copyLines(s, m_scanEnd, end);
    send(s, Sci::SCI_COLOURISE, copied, -1);
    // The state at the start of each line it may start from again: the
    // style of the line break before it, and the state of the line before.
    for (long line = std::max(m_scanEnd, m_points.last().line + kSpacing); line < end;) {
        const long at = line - m_scanFirst; // the line in the copy
        const long lineEnd = send(s, Sci::SCI_GETLINEENDPOSITION, at - 1);
        const bool continued = lineEnd > send(s, Sci::SCI_POSITIONFROMLINE, at - 1) &&
                               send(s, Sci::SCI_GETCHARAT, lineEnd - 1) == '\\';
        const kestova::LexerState state{static_cast<int>(send(s, Sci::SCI_GETSTYLEAT, send(s, Sci::SCI_POSITIONFROMLINE, at) - 1)),
                                        static_cast<int>(send(s, Sci::SCI_GETLINESTATE, at - 1))};
        if (restartable(m_language, state, continued)) {
            m_points.offer(line, state);
            line += kSpacing;
        } else {
            ++line;
        }
    }
    m_scanEnd = end;
    m_points.scannedTo(end);
    // The copy keeps only what the lexer may look back on: the line before
    // the last starting line, and what follows.
    const long keepFrom = m_points.last().line - 1;
    if (keepFrom > m_scanFirst + 4 * kSpacing) {
        send(s, Sci::SCI_DELETERANGE, 0, send(s, Sci::SCI_POSITIONFROMLINE, keepFrom - m_scanFirst));
        m_scanFirst = keepFrom;
    }
    if (m_waitingFor >= 0 && m_points.scanned() > m_waitingFor) {
        m_waitingFor = -1;
        m_edit->viewport()->update();
    }
}
