/*
 * Keeps the caret and the anchor as byte offsets into the program's whole output and turns them
 * into lines, columns, pixels or UTF-16 units when asked. Text comes in through Append, which puts
 * off the scroll bar work; settle catches up, either queued or called by code that needs correct
 * ranges first. Keys, mouse and screen reader requests mostly end in moveCaret, which clamps,
 * scrolls, repaints and tells listeners. Painting walks the lines in sight and draws each as runs
 * of one look. Line numbers include dropped lines, while scroll bar values count from the first
 * line kept.
 */
#include "output/ui/OutputView.h"

#include "editor/gotoline.h"
#include "editor/caretplace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

namespace {

const QColor errorColour(0x8B, 0, 0);
const QColor markedColour(0xdd, 0xe8, 0xf6); // a pale blue behind the line walked to
// Pixels left free before column 0. Drawing adds it, offsetAtPoint takes it off again and
// characterRect adds it too, so the three must agree for a click to land on the character drawn
// there.
constexpr int margin = 4;
constexpr int tabColumns = 8; // tab stops, as a terminal has them

// True for a byte of the form 10xxxxxx, which in UTF-8 carries on a character begun earlier. For
// the two bytes C3 A9, C3 gives C0 and begins the character, while A9 gives 80 and continues it.
bool continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the character after the one at `at` begins.
std::size_t nextCharacter(std::string_view bytes, std::size_t at)
{
    // The increment comes before the test, so the result is past `at` even when `at` is on a stray
    // continuation byte; loops built on this cannot stand still. At the last character it stops at
    // the size of the bytes.
    while (++at < bytes.size() && continuation(bytes[at])) {
    }
    return at;
}

// The column after a byte drawn from `column`: a tab reaches the next stop,
// the further bytes of a character take no room.
long columnAfter(long column, char byte)
{
    // A tab takes at least one cell: from column 3 it reaches 8, and from column 8 it reaches 16.
    return byte == '\t' ? (column / tabColumns + 1) * tabColumns : continuation(byte) ? column : column + 1;
}

} // namespace

// What a screen reader reaches: the whole output as read-only text, its
// caret and selection, and each piece as it arrives.
class TOutputViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TOutputViewAccessible(TOutputView *view) : QAccessibleWidget(view, QAccessible::EditableText), m_view(view) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the text methods below through this cast; other interfaces are left to the base
        // class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }
    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? text(0, characterCount()) : QAccessibleWidget::text(type);
    }

    void selection(int selectionIndex, int *start, int *end) const override
    {
        *start = *end = 0;
        // The anchor lies after the caret when text was selected backwards, so the two are put in
        // order first. There is one selection at most, and any other index gets an empty range.
        if (selectionIndex == 0 && m_view->m_anchor != m_view->m_caret) {
            *start = m_view->utf16At(std::min(m_view->m_anchor, m_view->m_caret));
            *end = m_view->utf16At(std::max(m_view->m_anchor, m_view->m_caret));
        }
    }
    int selectionCount() const override { return m_view->m_anchor != m_view->m_caret ? 1 : 0; }
    // The view holds a single selection, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Collapses the selection onto the caret, which stays where it is.
    void removeSelection(int) override { m_view->moveCaret(m_view->m_caret, false); }
    void setSelection(int, int start, int end) override
    {
        // The start becomes the anchor and the end the caret, so a later Shift movement extends
        // from the end.
        m_view->select(m_view->offsetAtUtf16(start), m_view->offsetAtUtf16(end));
    }
    int cursorPosition() const override { return m_view->utf16At(m_view->m_caret); }
    void setCursorPosition(int position) override { m_view->moveCaret(m_view->offsetAtUtf16(position), false); }
    QString text(int startOffset, int endOffset) const override
    {
        const std::string_view bytes =
            m_view->m_text.between(m_view->offsetAtUtf16(startOffset), m_view->offsetAtUtf16(endOffset));
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    int characterCount() const override { return m_view->utf16At(m_view->m_text.endOffset()); }
    QRect characterRect(int offset) const override
    {
        // The line counts from the program's first and so does topLine, so their difference is the
        // row in the view. A character scrolled out above or to the left gets negative coordinates
        // before they are mapped to the screen.
        const std::size_t at = m_view->offsetAtUtf16(offset);
        const std::size_t line = m_view->m_text.lineAt(at);
        const QPoint topLeft(static_cast<int>(margin + static_cast<double>(m_view->columnAt(line, at)) * m_view->m_cell -
                                              m_view->horizontalScrollBar()->value()),
                             static_cast<int>((static_cast<long>(line) - m_view->topLine()) * m_view->m_lineHeight));
        return QRect(m_view->viewport()->mapToGlobal(topLeft),
                     QSize(static_cast<int>(std::ceil(m_view->m_cell)), m_view->m_lineHeight));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return m_view->utf16At(m_view->offsetAtPoint(m_view->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override
    {
        m_view->moveCaret(m_view->offsetAtUtf16(startIndex), false);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    TOutputView *m_view;
};

namespace {

QAccessibleInterface *outputViewAccessible(const QString &, QObject *object)
{
    // Qt offers objects of other classes here as well; null tells it that this factory has nothing
    // for them.
    if (auto *view = qobject_cast<TOutputView *>(object))
        return new TOutputViewAccessible(view);
    return nullptr;
}

} // namespace

TOutputView::TOutputView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A static local is initialised once, so the factory is installed with the first view and not
    // again for later ones. The comma expression supplies a value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(outputViewAccessible), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    // Background and plain text are fixed here, as the error and marked colours are, so these four
    // fit together under any desktop theme. The selection and the caret still take their colours
    // from the widget's own palette.
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    viewport()->setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Base);
    SetEditorFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TOutputView::SetEditorFont(const QFont &chosen)
{
    // The font asked for is kept even when another is shown below, so EditorFont gives back the
    // user's choice and ShownFont what is drawn.
    m_font = chosen;
    QFont font = chosen;
    // QFontInfo tells about the font the system really matched, which may differ from the family
    // requested.
    if (!QFontInfo(font).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A font has its size either in pixels or in points; pixelSize is -1 when it was given in
        // points.
        if (font.pixelSize() > 0)
            fixed.setPixelSize(font.pixelSize());
        else
            fixed.setPointSizeF(font.pointSizeF());
        font = fixed;
    }
    viewport()->setFont(font);
    const QFontMetricsF metrics(font);
    // Cell width and line height are divisors throughout, hence the lower bound of 1. The width
    // stays fractional, since rounding it would add up to a visible shift far along a line.
    m_cell = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('x')));
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    updateScrollRanges();
    viewport()->update();
}

void TOutputView::Append(std::string_view bytes, bool error)
{
    if (bytes.empty())
        return;
    // Both are read before the append, which may drop old lines to keep within the limit. The
    // append also comes before any change to the view's own state, so the view is as it was if it
    // throws.
    const std::size_t from = m_text.endOffset(), dropped = m_text.firstLine();
    m_text.append(bytes, error);
    if (m_text.firstLine() != dropped)
        keepInSight(m_text.firstLine() - dropped);
    if (QAccessible::isActive()) {
        // Counting and converting cost time, so they are done only while accessibility is active.
        // Should the drop have reached past `from`, utf16At clamps it to the start of what is
        // kept.
        QAccessibleTextInsertEvent event(this, utf16At(from),
                                         QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        QAccessible::updateAccessibility(&event);
    }
    // The scroll bars and the view catch up once for all the pieces that
    // arrive in one turn of the event loop: a flood brings hundreds a second.
    if (m_settled) {
        // The first piece after a settle queues the next one; further pieces find the flag already
        // cleared and queue nothing. If something calls settle directly in the meantime, the
        // queued call finds nothing to do.
        m_settled = false;
        m_following = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
        QMetaObject::invokeMethod(this, &TOutputView::settle, Qt::QueuedConnection);
    }
}

// Dropped lines take what was on them with them: the caret and the
// selection go to the first line kept, and the lines in sight stay in sight.
void TOutputView::keepInSight(std::size_t droppedLines)
{
    const std::size_t first = m_text.firstOffset();
    m_caret = std::max(m_caret, first);
    m_anchor = std::max(m_anchor, first);
    QScrollBar *bar = verticalScrollBar();
    // The bar counts from the first line kept, so its value shrinks by what was dropped: at 40
    // with 15 lines dropped it becomes 25, which is the same line of text. If the lines in sight
    // were dropped too, it stops at 0.
    bar->setValue(static_cast<int>(std::max(0L, bar->value() - static_cast<long>(droppedLines))));
}

long TOutputView::topLine() const
{
    return static_cast<long>(m_text.firstLine()) + verticalScrollBar()->value();
}

void TOutputView::settle()
{
    // With nothing pending this costs nothing, so code that needs correct scroll ranges can call
    // it freely.
    if (m_settled)
        return;
    m_settled = true;
    // The ranges go first, because a scroll bar clamps its value to the range it has at that
    // moment.
    updateScrollRanges();
    if (m_following)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void TOutputView::updateScrollRanges()
{
    // Whole lines only, and at least one even in a view lower than a line. With 330 pixels and
    // lines of 16, 20 are shown; 100 kept lines then give a range of 0 to 80, and at 80 the last
    // line is fully in sight.
    const long shown = std::max(1, viewport()->height() / m_lineHeight);
    const auto kept = static_cast<long>(m_text.lineCount() - m_text.firstLine());
    verticalScrollBar()->setRange(0, static_cast<int>(std::max(0L, kept - shown)));
    verticalScrollBar()->setPageStep(static_cast<int>(shown));
    const double width = static_cast<double>(m_text.longestLine()) * m_cell + 2 * margin;
    // The cap keeps the conversion to int within range however long a line grows.
    horizontalScrollBar()->setRange(0, static_cast<int>(std::min(1e9, std::max(0.0, width - viewport()->width()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(m_cell * 4));
}

void TOutputView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The end stays in sight if it was; text still to settle says for itself.
    if (m_settled)
        m_following = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    // Cleared so that settle does its work for the new size even when no text is waiting.
    m_settled = false;
    settle();
}

// Walks the line from its start, since tabs make the column depend on what comes before. In "a",
// tab, "b", offset 2 is column 8. The offset must not lie before the line's start, as the
// subtraction is unsigned; one past the line's text counts as its end.
long TOutputView::columnAt(std::size_t line, std::size_t offset) const
{
    const std::string_view bytes = m_text.line(line);
    const std::size_t end = std::min(offset - m_text.lineStart(line), bytes.size());
    long column = 0;
    for (std::size_t i = 0; i < end; ++i)
        column = columnAfter(column, bytes[i]);
    return column;
}

// The reverse of columnAt: the last character start whose column is not beyond the one wanted. In
// "a", tab, "b", column 5 falls within the tab and gives the tab's own offset, 1. A column past
// the text gives the line's end.
std::size_t TOutputView::offsetAt(std::size_t line, long column) const
{
    const std::string_view bytes = m_text.line(line);
    long at = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const long next = columnAfter(at, bytes[i]);
        if (next > column)
            break;
        at = next;
        // Steps by whole characters, so the caret is not placed among the continuation bytes of
        // one.
        i = nextCharacter(bytes, i);
    }
    return m_text.lineStart(line) + i;
}

std::size_t TOutputView::offsetAtPoint(QPoint point) const
{
    // A drag can leave the viewport, giving rows above or below the text; these are held to the
    // first and last line.
    const long line = std::clamp(topLine() + point.y() / m_lineHeight, static_cast<long>(m_text.firstLine()),
                                 static_cast<long>(m_text.lineCount()) - 1);
    const double x = point.x() - margin + horizontalScrollBar()->value();
    // Rounds to the nearest cell boundary, so a click on the right half of a character puts the
    // caret after it: with cells of 8 pixels, x 19 gives column 2 and x 21 column 3.
    return offsetAt(static_cast<std::size_t>(line), static_cast<long>(std::lround(std::max(0.0, x) / m_cell)));
}

long TOutputView::CaretLine() const
{
    return static_cast<long>(m_text.lineAt(m_caret));
}

std::pair<long long, long long> TOutputView::CaretLineColumn() const
{
    // The place told is where the selection begins, whichever end the caret is at, and both
    // numbers count from one.
    const std::size_t from = std::min(m_anchor, m_caret);
    const std::size_t line = m_text.lineAt(from);
    const std::string_view before = m_text.between(m_text.lineStart(line), from);
    return {static_cast<long long>(line) + 1, kestova::countCharacters(before, true) + 1};
}

std::pair<long, long> TOutputView::LinesInSight() const
{
    const long top = topLine();
    // Both ends are included, and the last may be a line cut off by the lower edge: 330 pixels
    // with lines of 16 give 21 lines, the last showing 10 pixels.
    return {top, std::min(top + viewport()->height() / m_lineHeight, static_cast<long>(m_text.lineCount()) - 1)};
}

long long TOutputView::LineCount() const
{
    // An empty last line, as after a final line break, is not counted: of three lines with the
    // third empty, two are told.
    const std::size_t lines = m_text.lineCount();
    return static_cast<long long>(m_text.lineStart(lines - 1) == m_text.endOffset() ? lines - 1 : lines);
}

void TOutputView::GoToPlace(long long line, long long column)
{
    // A line dropped from the output is the first line kept.
    const auto place = kestova::clampToLines({line, column}, LineCount());
    const auto index = std::max(static_cast<std::size_t>(place.line - 1), m_text.firstLine());
    const std::string_view bytes = m_text.line(index);
    // The column-th character, counted as the status bar counts them.
    std::size_t at = 0;
    // Column 1 is the line's start, so column 3 takes two steps; a column past the end stops at
    // the end.
    for (long long n = 1; n < place.column && at < bytes.size(); ++n)
        at = nextCharacter(bytes, at);
    moveCaret(m_text.lineStart(index) + at, false);
    centreCaret();
}

void TOutputView::centreCaret()
{
    // The scroll range must include the caret's line before a value is set, or the bar would clamp
    // it to the old end.
    settle();
    // With the caret on the 50th line after the first kept and 20 lines shown, the top goes to 40.
    // Near either end of the text the bar's range limits this. The call that follows takes care of
    // the horizontal position.
    verticalScrollBar()->setValue(
        static_cast<int>(CaretLine() - static_cast<long>(m_text.firstLine()) - viewport()->height() / m_lineHeight / 2));
    ensureCaretVisible();
}

void TOutputView::SetMarkedLine(long line)
{
    // Counted from the program's first line, so the mark stays on its text when older lines are
    // dropped.
    m_markedLine = line;
    viewport()->update();
}

long long TOutputView::SelStart() const
{
    // Counted from the first byte kept, to match what Bytes returns; SetSelection adds the same
    // base back.
    return static_cast<long long>(std::min(m_anchor, m_caret) - m_text.firstOffset());
}

long long TOutputView::SelLength() const
{
    return static_cast<long long>(std::max(m_anchor, m_caret) - std::min(m_anchor, m_caret));
}

void TOutputView::SetSelection(long long start, long long length)
{
    const std::size_t first = m_text.firstOffset();
    select(first + static_cast<std::size_t>(start), first + static_cast<std::size_t>(start + length));
}

void TOutputView::select(std::size_t anchor, std::size_t caret)
{
    // The anchor is set first and moveCaret is told to extend, so it leaves the anchor alone and
    // listeners hear of one change, not two.
    m_anchor = std::clamp(anchor, m_text.firstOffset(), m_text.endOffset());
    moveCaret(caret, true);
}

std::string_view TOutputView::SelectedBytes() const
{
    const auto [from, to] = std::minmax(m_anchor, m_caret);
    return m_text.between(from, to);
}

void TOutputView::SelectAll()
{
    // Set directly rather than through moveCaret, which would scroll the view to the end of the
    // output.
    m_anchor = m_text.firstOffset();
    m_caret = m_text.endOffset();
    viewport()->update();
    emit CaretMoved();
}

void TOutputView::Copy()
{
    const std::string_view bytes = SelectedBytes();
    // With nothing selected the clipboard keeps what it has.
    if (!bytes.empty())
        QGuiApplication::clipboard()->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TOutputView::moveCaret(std::size_t offset, bool extend)
{
    // Offsets from outside may lie past the end or in dropped text, so they are held to what is
    // kept. Without `extend` the anchor follows and the selection is gone. The signal comes last,
    // when caret, anchor and scroll position are final.
    m_caret = std::clamp(offset, m_text.firstOffset(), m_text.endOffset());
    if (!extend)
        m_anchor = m_caret;
    ensureCaretVisible();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, utf16At(m_caret));
        QAccessible::updateAccessibility(&event);
    }
    emit CaretMoved();
}

// Remembers how far the text is known to be ASCII, so repeated questions scan just the bytes not
// yet looked at. The mark is an offset into the whole output, so it stays valid as text is
// appended or as lines before it are dropped. With "ab" and then C3 A9, asking for 4 returns 2.
std::size_t TOutputView::asciiPrefix(std::size_t upTo) const
{
    const std::size_t first = m_text.firstOffset();
    const std::string_view bytes = m_text.bytes();
    upTo = std::clamp(upTo, first, m_text.endOffset());
    if (m_asciiUpTo < first) { // what was found went with the dropped output
        m_asciiUpTo = first;
        m_asciiEnds = false;
    }
    while (!m_asciiEnds && m_asciiUpTo < upTo) {
        if (static_cast<unsigned char>(bytes[m_asciiUpTo - first]) >= 0x80)
            m_asciiEnds = true;
        else
            ++m_asciiUpTo;
    }
    return std::min(upTo, m_asciiUpTo);
}

// A character takes one unit, two past U+FFFF (a four-byte sequence); each
// byte of a broken sequence shows as one replacement character.
int TOutputView::utf16At(std::size_t offset) const
{
    const std::size_t first = m_text.firstOffset();
    offset = std::clamp(offset, first, m_text.endOffset());
    // Up to here one byte is one unit, so counting begins after it. For "a", a four-byte character
    // and "b", offset 5 gives 1 + 2 = 3 units.
    const std::size_t ascii = asciiPrefix(offset);
    std::size_t units = ascii - first;
    for (std::size_t i = ascii; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(m_text.bytes()[i - first]);
        if (!continuation(static_cast<char>(byte)))
            units += byte >= 0xF0 ? 2 : 1;
    }
    // The accessibility interface counts in int, so a larger count is held at its limit.
    return static_cast<int>(std::min<std::size_t>(units, INT_MAX));
}

std::size_t TOutputView::offsetAtUtf16(int units) const
{
    const std::size_t first = m_text.firstOffset();
    const auto wanted = static_cast<std::size_t>(std::max(0, units));
    // Negative counts were taken as 0, and asciiPrefix holds a count past the end to the text.
    std::size_t at = asciiPrefix(first + wanted) - first, counted = at;
    const std::string_view bytes = m_text.bytes();
    // A count that falls between the two units of a four-byte character goes to the offset after
    // it: in the example above, 2 units give offset 5, not a place inside the character.
    while (at < bytes.size() && counted < wanted) {
        counted += static_cast<unsigned char>(bytes[at]) >= 0xF0 ? 2 : 1;
        at = nextCharacter(bytes, at);
    }
    return first + at;
}

void TOutputView::ensureCaretVisible()
{
    // Needed before the bars are read or set, as text just appended may not be in their ranges
    // yet.
    settle();
    const long line = CaretLine() - static_cast<long>(m_text.firstLine());
    const long top = verticalScrollBar()->value();
    const long shown = std::max(1, viewport()->height() / m_lineHeight);
    if (line < top)
        verticalScrollBar()->setValue(static_cast<int>(line));
    else if (line >= top + shown)
        verticalScrollBar()->setValue(static_cast<int>(line - shown + 1));
    // Without the margin, so scrolling left to x leaves the margin's width before the caret;
    // scrolling right keeps a whole cell and both margins in view.
    const double x = static_cast<double>(columnAt(m_text.lineAt(m_caret), m_caret)) * m_cell;
    QScrollBar *bar = horizontalScrollBar();
    if (x < bar->value())
        bar->setValue(static_cast<int>(x));
    else if (x + m_cell + 2 * margin > bar->value() + viewport()->width())
        bar->setValue(static_cast<int>(x + m_cell + 2 * margin - viewport()->width()));
}

void TOutputView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy || (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t line = m_text.lineAt(m_caret);
    const std::size_t first = m_text.firstOffset();
    const long lines = static_cast<long>(m_text.lineCount());
    // Keeps the column in cells, not in bytes, so the caret moves straight up or down past tabs
    // and longer characters. On a shorter line it goes to the end, and the next move starts from
    // that column, as the earlier one is not remembered.
    const auto toLine = [&](long target) {
        target = std::clamp(target, static_cast<long>(m_text.firstLine()), lines - 1);
        moveCaret(offsetAt(static_cast<std::size_t>(target), columnAt(line, m_caret)), extend);
    };
    const long page = std::max(1, viewport()->height() / m_lineHeight);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit LineActivated(static_cast<long>(line));
        return;
    case Qt::Key_Up:
        return toLine(static_cast<long>(line) - 1);
    case Qt::Key_Down:
        return toLine(static_cast<long>(line) + 1);
    case Qt::Key_PageUp:
        return toLine(static_cast<long>(line) - page);
    case Qt::Key_PageDown:
        return toLine(static_cast<long>(line) + page);
    case Qt::Key_Home:
        return moveCaret(control ? first : m_text.lineStart(line), extend);
    case Qt::Key_End:
        return moveCaret(control ? m_text.endOffset() : m_text.lineStart(line) + m_text.line(line).size(), extend);
    case Qt::Key_Left: {
        std::size_t at = m_caret;
        // From a line's start the caret goes to the end of the text above, passing over the line
        // break in one step. Elsewhere it backs up until it has reached a byte that begins a
        // character: from 6, with C3 A9 at 4 and 5, it goes to 4.
        if (at == m_text.lineStart(line) && line > m_text.firstLine())
            at = m_text.lineStart(line - 1) + m_text.line(line - 1).size();
        else
            while (at > first && continuation(m_text.bytes()[--at - first])) {
            }
        return moveCaret(at, extend);
    }
    case Qt::Key_Right: {
        std::size_t at = m_caret;
        // The caret may also stand beyond the line's text, within its line break, hence not just a
        // test for equality. On the last line it stays where it is.
        if (at >= m_text.lineStart(line) + m_text.line(line).size())
            at = line + 1 < m_text.lineCount() ? m_text.lineStart(line + 1) : at;
        else
            at = first + nextCharacter(m_text.bytes(), at - first);
        return moveCaret(at, extend);
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TOutputView::mousePressEvent(QMouseEvent *event)
{
    // A plain press moves the anchor too, which is where a drag then selects from; with Shift the
    // old anchor stays.
    if (event->button() == Qt::LeftButton)
        moveCaret(offsetAtPoint(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TOutputView::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the buttons held down are asked for.
    if (event->buttons() & Qt::LeftButton)
        moveCaret(offsetAtPoint(event->position().toPoint()), true);
}

void TOutputView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer is selected, as a text control does; the
    // line's place is asked for as well.
    const std::size_t first = m_text.firstOffset();
    const std::size_t at = offsetAtPoint(event->position().toPoint()) - first;
    const std::string_view bytes = m_text.bytes();
    // Bytes from 0x80 up count as part of a word, so letters outside ASCII join it and neither end
    // of the selection splits a character. The cast is needed because isalnum must not be given a
    // negative value.
    const auto wordByte = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::size_t from = at, to = at;
    while (from > 0 && wordByte(bytes[from - 1]))
        --from;
    while (to < bytes.size() && wordByte(bytes[to]))
        ++to;
    // Two moves, so that the anchor is at the word's start and the caret at its end. The
    // activation follows, so its receiver finds the word already selected.
    moveCaret(first + from, false);
    moveCaret(first + to, true);
    emit LineActivated(CaretLine());
}

void TOutputView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QStringLiteral("&Copy"), this, &TOutputView::Copy);
    copyAction->setEnabled(m_anchor != m_caret);
    menu.addAction(QStringLiteral("Select &All"), this, &TOutputView::SelectAll);
    // Runs until the menu closes, so the menu can live on the stack. Events are handled meanwhile,
    // and output may still arrive.
    menu.exec(event->globalPos());
}

void TOutputView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only while the view has the focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
}

void TOutputView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TOutputView::paintEvent(QPaintEvent *)
{
    // Text may have arrived since the last settle; the top line is read from the scroll bar, so
    // that must be brought up to date first.
    settle();
    QPainter painter(viewport());
    const auto [top, bottom] = LinesInSight();
    for (long line = top; line <= bottom; ++line)
        drawLine(painter, static_cast<std::size_t>(line), static_cast<int>((line - top) * m_lineHeight));
}

// Draws the cells in sight as runs of one look: plain, standard error, or
// selected.
void TOutputView::drawLine(QPainter &painter, std::size_t line, int y) const
{
    const int width = viewport()->width();
    if (static_cast<long>(line) == m_markedLine)
        painter.fillRect(0, y, width, m_lineHeight, markedColour);
    const std::string_view bytes = m_text.line(line);
    const std::size_t start = m_text.lineStart(line);
    const double scrolled = horizontalScrollBar()->value();
    const long firstColumn = static_cast<long>(scrolled / m_cell);
    // Two columns more than fit, for the cells cut off at the left and right edges. With 800
    // pixels, cells of 8 and 20 pixels scrolled, columns 2 up to but not including 104 are drawn.
    const long endColumn = firstColumn + static_cast<long>(width / m_cell) + 2;
    const auto [selectFrom, selectTo] = std::minmax(m_anchor, m_caret);
    const auto errors = m_text.errorRuns(start, start + bytes.size());
    auto error = errors.begin();

    enum Look { Plain, Error, Selected };
    std::string run;
    long runColumn = 0;
    Look runLook = Plain;
    const auto flush = [&] {
        if (run.empty())
            return;
        const QString text = QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
        const double x = margin + static_cast<double>(runColumn) * m_cell - scrolled;
        if (runLook == Selected) {
            painter.fillRect(QRectF(x, y, static_cast<double>(text.size()) * m_cell, m_lineHeight),
                             palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(runLook == Error ? errorColour : viewport()->palette().color(QPalette::Text));
        }
        // drawText takes the baseline, not the top of the line, so the ascent is added.
        painter.drawText(QPointF(x, y + m_ascent), text);
        run.clear();
    };
    long column = 0;
    // Begins at the line's start even when scrolled far right, since the columns must be counted
    // from there; it can stop once past the right edge.
    for (std::size_t i = 0; i < bytes.size() && column < endColumn; ++i) {
        const char byte = bytes[i];
        // Goes with the byte that began its character. An empty run means that character lies left
        // of the view, so its further bytes are left out as well.
        if (continuation(byte)) {
            if (!run.empty())
                run += byte;
            continue;
        }
        const long next = columnAfter(column, byte);
        if (next > firstColumn) {
            const std::size_t at = start + i;
            // The runs are passed over once, alongside the bytes. A run's second offset is just
            // past its end, so a run ending at `at` no longer applies.
            while (error != errors.end() && error->second <= at)
                ++error;
            // Selection wins over the error colour, so selected error text looks like other
            // selected text.
            const Look look = at >= selectFrom && at < selectTo                      ? Selected
                              : error != errors.end() && error->first <= at ? Error
                                                                                      : Plain;
            if (look != runLook || run.empty()) {
                flush();
                runLook = look;
                runColumn = std::max(column, firstColumn);
            }
            // A tab becomes spaces, so a selection shows across it. One begun left of the view
            // gives just its visible part: from column 3 to 8 with 5 the first in sight, three
            // spaces are drawn from column 5.
            if (byte == '\t')
                run.append(static_cast<std::size_t>(next - std::max(column, firstColumn)), ' ');
            else
                run += byte;
        }
        column = next;
    }
    flush();
    // Drawn after the text, so that a selection's background does not cover it.
    if (hasFocus() && m_text.lineAt(m_caret) == line) {
        const double x = margin + static_cast<double>(columnAt(line, m_caret)) * m_cell - scrolled;
        painter.fillRect(QRectF(x, y, 1, m_lineHeight), palette().color(QPalette::Text));
    }
}
