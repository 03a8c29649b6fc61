// The editing comforts of the text control: line numbers, the current line,
// matching braces, tab stops and indentation as the user types. Each runs in
// time bounded by the lines it touches, never by the document's length, so
// that typing near the end of a big file stays as cheap as in a small one.
#include "editor/ui/RichEdit.h"

#include "editor/braces.h"
#include "editor/editorsettings.h"
#include "editor/gotoline.h"
#include "editor/indent.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <algorithm>

namespace {

bool isBlank(long c) { return c == ' ' || c == '\t'; }

// One message to the control with positions as they come.
long call(const TRichEdit &edit, unsigned message, long long wParam = 0, long long lParam = 0)
{
    return edit.SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

// The bytes [from, from + length) in place; the control moves its gap out
// of the range if needed, which costs at most the range's length.
std::string_view bytesAt(const TRichEdit &edit, long long from, long long length)
{
    // The control answers with the pointer in its long result (64 bits here).
    const auto *text = reinterpret_cast<const char *>(call(edit, QsciScintillaBase::SCI_GETRANGEPOINTER, from, length));
    return {text, static_cast<std::size_t>(length)};
}

// How far either side of the caret a matching brace is looked for.
constexpr long long braceWindow = 256 * 1024;
// How much of the document's start tells whether it indents with tabs.
constexpr long long indentSample = 64 * 1024;

} // namespace

void TRichEdit::initComforts()
{
    setCaretLineVisible(true);
    // The current line: the text's background tinted a little towards the selection colour.
    const QColor base = palette().color(QPalette::Base);
    const QColor tint = palette().color(QPalette::Highlight);
    setCaretLineBackgroundColor(QColor::fromRgbF(base.redF() * 0.9f + tint.redF() * 0.1f,
                                                 base.greenF() * 0.9f + tint.greenF() * 0.1f,
                                                 base.blueF() * 0.9f + tint.blueF() * 0.1f));
    SetTabColumns(kestova::EditorSettings{}.tabWidth);
    setMarginType(0, QsciScintilla::NumberMargin);
    applyComfortStyles();
    // Caret moves, typing and content put in by the program all end in one update.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TRichEdit::updateComforts);
}

void TRichEdit::applyComfortStyles()
{
    SendScintilla(SCI_STYLESETBOLD, STYLE_BRACELIGHT, 1L);
    SendScintilla(SCI_STYLESETBACK, STYLE_BRACELIGHT, QColor(0xd0, 0xec, 0xd0));
    SendScintilla(SCI_STYLESETBOLD, STYLE_BRACEBAD, 1L);
    SendScintilla(SCI_STYLESETFORE, STYLE_BRACEBAD, QColor(0xc0, 0x00, 0x00));
    m_marginDigits = -1;
    updateLineNumberWidth();
}

QFont TRichEdit::ShownFont() const
{
    if (!kestova::isUnchosenFace(m_font.family().toStdString()))
        return m_font;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

void TRichEdit::SetLineNumbers(bool on)
{
    m_lineNumbers = on;
    m_marginDigits = -1;
    updateLineNumberWidth();
}

void TRichEdit::SetTabColumns(int columns)
{
    // Tab stops belong to the document; a loaded one takes them over (adoptDocument).
    setTabWidth(std::clamp(columns, 1, kestova::EditorSettings::maxTabWidth));
    setIndentationWidth(0); // a level is a tab stop
}

void TRichEdit::SetIndentWithTabs(bool tabs)
{
    // The Tab key still types a tab: only the indentation made for the user follows this.
    m_indentWithTabs = tabs;
}

void TRichEdit::updateComforts()
{
    updateLineNumberWidth();
    updateBraceHighlight();
}

void TRichEdit::updateLineNumberWidth()
{
    // The line count is kept by the control, so asking costs nothing.
    int digits = 0;
    if (m_lineNumbers)
        for (long lines = SendScintilla(SCI_GETLINECOUNT); lines > 0; lines /= 10)
            ++digits;
    digits = m_lineNumbers ? std::max(digits, 3) : 0;
    if (digits == m_marginDigits)
        return;
    m_marginDigits = digits;
    const QByteArray sample = QByteArray(digits, '9') + ' ';
    setMarginWidth(0, digits ? static_cast<int>(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, sample.constData())) : 0);
}

void TRichEdit::updateBraceHighlight()
{
    const long long caret = SendScintilla(SCI_GETCURRENTPOS);
    long long at = -1;
    if (caret > 0 && kestova::isBrace(static_cast<char>(call(*this, SCI_GETCHARAT, caret - 1))))
        at = caret - 1;
    else if (kestova::isBrace(static_cast<char>(call(*this, SCI_GETCHARAT, caret))))
        at = caret;
    std::pair<long long, long long> braces{-1, -1};
    if (at >= 0) {
        const long long length = SendScintilla(SCI_GETLENGTH);
        const long long from = std::max(0LL, at - braceWindow);
        const long long to = std::min(length, at + braceWindow);
        const auto match = kestova::findMatchingBrace(bytesAt(*this, from, to - from),
                                                      static_cast<std::size_t>(at - from));
        braces = {at, match ? from + static_cast<long long>(*match) : -1LL};
    }
    if (braces == m_braces)
        return;
    m_braces = braces;
    if (braces.first >= 0 && braces.second < 0)
        SendScintilla(SCI_BRACEBADLIGHT, static_cast<unsigned long>(braces.first));
    else
        SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(braces.first), static_cast<long>(braces.second));
}

void TRichEdit::GoToPlace(long long line, long long column)
{
    // Past the end is the last line with text, not the empty one after a
    // final line break that ShowPlace takes for a message's line past it.
    const auto place = kestova::clampToLines({line, column}, LineCount());
    ShowPlace(static_cast<long>(place.line), static_cast<long>(place.column));
}

void TRichEdit::ReloadKeepingPlace(const QString &fileName)
{
    const auto [line, column] = CaretLineColumn();
    const long firstVisible = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long xOffset = SendScintilla(SCI_GETXOFFSET);
    LoadFromFile(fileName);
    SetModified(false);
    GoToPlace(line, column);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstVisible));
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(xOffset));
}

void TRichEdit::keyPressEvent(QKeyEvent *event)
{
    if (handledAtEntry(event)) {
        event->accept();
        return;
    }
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    // One plain selection, typed into: a rectangle, several carets and
    // overtype keep the control's own behaviour.
    const bool simple = !isReadOnly() && SendScintilla(SCI_GETSELECTIONS) == 1 &&
                        !SendScintilla(SCI_SELECTIONISRECTANGLE) && !SendScintilla(SCI_GETOVERTYPE);
    if (simple && plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        typeNewLine();
        event->accept();
        return;
    }
    if (simple && event->text() == QLatin1String("}") && typeClosingBrace()) {
        event->accept();
        return;
    }
    // A key held with Ctrl, Alt or Meta is a command: one that no command
    // takes goes on to the window (a menu's access key among them), never
    // into the text as its letter.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(), event->isAutoRepeat(),
                          static_cast<quint16>(event->count()));
        QsciScintilla::keyPressEvent(&command);
        event->setAccepted(command.isAccepted());
    } else {
        QsciScintilla::keyPressEvent(event);
    }
    // What was typed counts as styled at once: the paint that follows then
    // finds the long line laid out as it is, instead of checking it again.
    if (m_longLines)
        styleLongLines(static_cast<int>(SendScintilla(SCI_GETLENGTH)));
}

long long TRichEdit::blankRunBefore(long long from, long long limit) const
{
    long long pos = from;
    while (pos > limit && isBlank(call(*this, SCI_GETCHARAT, pos - 1)))
        --pos;
    return pos;
}

namespace {

kestova::IndentStyle indentStyleOf(const TRichEdit &edit, bool fallbackTabs)
{
    const long long sample = std::min<long long>(call(edit, QsciScintillaBase::SCI_GETLENGTH), indentSample);
    return {kestova::indentsWithTabs(bytesAt(edit, 0, sample), fallbackTabs), edit.tabWidth()};
}

} // namespace

void TRichEdit::typeNewLine()
{
    const long long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long long end = SendScintilla(SCI_GETSELECTIONEND);
    const long long lineStart = call(*this, SCI_POSITIONFROMLINE, call(*this, SCI_LINEFROMPOSITION, start));
    // Only the line's leading blanks and the blanks before the caret are
    // read, however long the line.
    long long leadEnd = lineStart;
    while (leadEnd < start && isBlank(call(*this, SCI_GETCHARAT, leadEnd)))
        ++leadEnd;
    const long long lastEnd = blankRunBefore(start, leadEnd);
    const char last = lastEnd > leadEnd ? static_cast<char>(call(*this, SCI_GETCHARAT, lastEnd - 1)) : '\0';
    const std::string_view leading = bytesAt(*this, lineStart, leadEnd - lineStart);
    const std::string eol = SendScintilla(SCI_GETEOLMODE) == SC_EOL_CRLF ? "\r\n" : "\n";
    const std::string text = eol + kestova::newLineIndent(leading, last, indentStyleOf(*this, m_indentWithTabs));
    // The line break and its indentation are one edit for Undo.
    SendScintilla(SCI_BEGINUNDOACTION);
    ReplaceRange(start, end, text);
    SendScintilla(SCI_ENDUNDOACTION);
}

bool TRichEdit::typeClosingBrace()
{
    const long long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long long end = SendScintilla(SCI_GETSELECTIONEND);
    const long long lineStart = call(*this, SCI_POSITIONFROMLINE, call(*this, SCI_LINEFROMPOSITION, start));
    // Only as the line's first non-blank, and only when there is a level to step back.
    if (start == lineStart || blankRunBefore(start, lineStart) != lineStart)
        return false;
    const std::string_view leading = bytesAt(*this, lineStart, start - lineStart);
    const std::string text = kestova::outdentedIndent(leading, indentStyleOf(*this, m_indentWithTabs)) + '}';
    SendScintilla(SCI_BEGINUNDOACTION);
    ReplaceRange(lineStart, end, text);
    SendScintilla(SCI_ENDUNDOACTION);
    return true;
}
