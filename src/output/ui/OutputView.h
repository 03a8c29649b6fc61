#pragma once
#include "editor/ui/DocumentText.h"
#include "output/outputtext.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <cstddef>
#include <string_view>
#include <utility>

// Shows a program's output as it streams in, drawing only the lines in
// sight, so that output arrives at the speed of a memory copy however much
// of it there is. Read-only, in a fixed-pitch font, one character a cell,
// as a terminal shows output: text a program aligns in columns stays
// aligned, and a place in a line of any length is found by counting.
// Standard-error text is drawn in dark red.
//
// The caret and the selection are byte offsets into the text; columns count
// characters, a tab reaching the next tab stop. The text may keep only its
// last part (see SetOutputLimit): the text commands then act on what is
// kept, their offsets counting from its first byte, while line numbers stay
// the program's own, counted from its first line.
class TOutputView : public QAbstractScrollArea, public IDocumentText {
    Q_OBJECT
public:
    explicit TOutputView(QWidget *parent = nullptr);

    const kestova::OutputText &Text() const { return m_text; }
    // At most this much of the output is kept; the oldest lines make way.
    void SetOutputLimit(std::size_t bytes) { m_text.setLimit(bytes); }
    // While the end of the text is in sight, the view follows it. Throws
    // std::bad_alloc when memory runs out; nothing is added then.
    void Append(std::string_view bytes, bool error = false);

    // The text interface the commands act on. The text is read, never
    // changed here: it has no edits. Columns count characters as the status
    // bar does.
    QWidget &Widget() override { return *this; }
    std::string_view Bytes() const override { return m_text.bytes(); }
    // Output is shown as UTF-8, which holds any text.
    std::optional<QByteArray> Encode(const QString &text) const override { return text.toUtf8(); }
    long long SelStart() const override;
    long long SelLength() const override;
    void SetSelection(long long start, long long length) override;
    std::string_view SelectedBytes() const override;
    void SelectAll() override;
    void Copy() override;
    // Lines are numbered from the program's first, dropped ones included.
    long long LineCount() const override;
    void GoToPlace(long long line, long long column) override;
    std::pair<long long, long long> CaretLineColumn() const override;
    QFont EditorFont() const override { return m_font; }
    QFont ShownFont() const override { return viewport()->font(); }
    // The font's family is shown when it has a fixed pitch; otherwise the
    // system's fixed-pitch font of the same size.
    void SetEditorFont(const QFont &font) override;
    ITextEdits *Edits() override { return nullptr; }

    // Zero-based: the line of the caret, and the lines in sight.
    long CaretLine() const;
    std::pair<long, long> LinesInSight() const;
    // A line drawn with a pale background (the message walked to last), or -1.
    void SetMarkedLine(long line);

signals:
    // Double-click on a line, or Enter with the caret on it.
    void LineActivated(long line);
    void CaretMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TOutputViewAccessible;
    // Offsets as a screen reader counts them, in UTF-16 units, and back.
    int utf16At(std::size_t offset) const;
    std::size_t offsetAtUtf16(int units) const;
    // Where the text stops being ASCII, found as far as it was asked for:
    // up to there both counts agree, and output is mostly ASCII.
    std::size_t asciiPrefix(std::size_t upTo) const;
    // The column a byte of a line begins, and the byte a column falls on.
    long columnAt(std::size_t line, std::size_t offset) const;
    std::size_t offsetAt(std::size_t line, long column) const;
    std::size_t offsetAtPoint(QPoint point) const;
    void moveCaret(std::size_t offset, bool extend);
    void select(std::size_t anchor, std::size_t caret);
    // The line at the top of the view.
    long topLine() const;
    void keepInSight(std::size_t droppedLines);
    // Puts the caret's line in the middle of the view.
    void centreCaret();
    void ensureCaretVisible();
    void updateScrollRanges();
    // Brings the scroll bars and the view up to the text appended.
    void settle();
    void drawLine(QPainter &painter, std::size_t line, int y) const;

    kestova::OutputText m_text;
    bool m_settled = true;    // the scroll bars know all the text
    bool m_following = false; // the end was in sight before the text grew
    mutable std::size_t m_asciiUpTo = 0;
    mutable bool m_asciiEnds = false;
    QFont m_font;
    std::size_t m_anchor = 0, m_caret = 0;
    long m_markedLine = -1;
    double m_cell = 8;   // the width of a character cell
    int m_lineHeight = 16;
    int m_ascent = 12;
};
