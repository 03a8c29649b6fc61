#pragma once
#include "colouring/language.h"
#include "colouring/ui/ViewColouring.h"
#include "editor/ui/DocumentText.h"

#include "editor/textprobe.h"

#include <QAccessible>
#include <Qsci/qsciscintilla.h>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

class ILoader;
class QTimer;
namespace kestova {
class FileLoad;
}

// The text control of editor and output windows. It keeps a document's
// bytes exactly as they are (a gap buffer, no decoding step), shows them as
// UTF-8 when they are valid UTF-8 and as Latin-1 otherwise, and offers the
// few operations the windows need in the words they use.
class TRichEdit : public QsciScintilla,
                  public IDocumentText,
                  public ITextEdits,
                  private IViewColouredText,
                  private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);
    ~TRichEdit() override;

    // Replaces the text with the file's bytes, read straight into the
    // control's buffer. Throws kestova::NotRegularFileError, saying what it
    // is, for anything but a regular file, kestova::KvError when the file
    // can't be read.
    void LoadFromFile(const QString &fileName);
    // The same for a file that may be big: a small one is loaded at once
    // (returns true); a big one is read on a thread while the control stays
    // empty and read-only and the program goes on (returns false), and
    // LoadFinished tells how it ended. Throws as LoadFromFile when the file
    // can't be opened, or, loaded at once, read.
    bool BeginLoad(const QString &fileName);
    bool Loading() const { return m_load != nullptr; }
    // Writes the bytes, unchanged, atomically; throws "Cannot create file %s".
    void SaveToFile(const QString &fileName) const;

    // Adds bytes at the end of the text, shown as they are, outside the
    // Undo history.
    void AppendBytes(std::string_view bytes);
    // From now on each insertion and removal is announced through
    // SCN_MODIFIED before it is made (SC_MOD_BEFOREINSERT, _BEFOREDELETE).
    void NoticeChangesAhead() override;
    // The first and last document lines in view.
    std::pair<long, long> ShownLines() const override;
    // The document's bytes in place: valid until the next change.
    std::string_view Bytes() const override;
    // The bytes [from, to) in place, in at most two pieces: reading them
    // never moves the control's gap, which can cost a copy of the text.
    std::array<std::string_view, 2> BytesIn(long long from, long long to) const override;

    // The control can only clear its own flag; a text that must count as
    // unsaved without an edit (its file was deleted) is marked here.
    bool Modified() const { return isModified() || m_markedModified; }
    void SetModified(bool modified)
    {
        m_markedModified = modified;
        setModified(modified);
    }

    // The text interface the commands act on (IDocumentText, ITextEdits).
    QWidget &Widget() override { return *this; }
    std::optional<QByteArray> Encode(const QString &text) const override;
    long long SelStart() const override;
    long long SelLength() const override;
    void SetSelection(long long start, long long length) override;
    std::string_view SelectedBytes() const override;
    void SelectAll() override { selectAll(); }
    void Copy() override { copy(); }
    ITextEdits *Edits() override { return this; }
    void Cut() override { cut(); }
    void Paste() override { paste(); }
    void Undo() override { undo(); }
    void Redo() override { redo(); }
    void ReplaceSelection(std::string_view bytes) override;
    void ReplaceRange(long long start, long long end, std::string_view bytes) override;

    // A tab is one column.
    std::pair<long long, long long> CaretLineColumn() const override;
    // The number of lines, an empty last line not counted.
    long long LineCount() const override;
    long long Length() const;
    // The zero-based line that holds a byte position.
    long LineAt(long long position) const override;
    // Puts the caret at a one-based line and column (a tab is one column; 0
    // is the line's start; past the end, the end) and scrolls that line into
    // the middle of the view.
    void ShowPlace(long line, long column);

    // Whether the bytes are shown as UTF-8 (else Latin-1); a find text must
    // be encoded the same way to match.
    bool IsUtf8() const;
    kestova::SourceEncoding Encoding() const
    {
        return IsUtf8() ? kestova::SourceEncoding::Utf8 : kestova::SourceEncoding::Latin1;
    }

    // Text entering the document (RichEditEntry.cpp). Every way in (keys,
    // input methods, paste, middle-click, drop, Replace) lets text in whole
    // or not at all: a character the document cannot hold would otherwise
    // be written as a '?'.
    bool CanHold(const QString &text) const;
    // CanHold, and when it fails InputRefusal says why.
    bool Admits(const QString &text) override;

    // The font documents were given: a face the user never chose (the
    // design's "System" or "MS Sans Serif") is shown as the desktop's
    // fixed-width font at its size, but is still the one kept and reported.
    void SetEditorFont(const QFont &font) override;
    QFont EditorFont() const override { return m_font; }
    QFont ShownFont() const override;

    // Editor comforts (RichEditComforts.cpp).
    void SetLineNumbers(bool on);
    bool LineNumbers() const { return m_lineNumbers; }
    // Columns from one tab stop to the next, and one indentation level.
    void SetTabColumns(int columns);
    // The indentation of documents whose own lines don't tell.
    void SetIndentWithTabs(bool tabs);
    // As ShowPlace, but a line past the end is the last line with text.
    void GoToPlace(long long line, long long column) override;
    // Reads the file again, the caret and the view kept where the new text allows.
    void ReloadKeepingPlace(const QString &fileName);
    // The braces shown as a matching pair, or -1, -1.
    std::pair<long long, long long> HighlightedBraces() const { return m_braces; }

    // Colouring: the language comes from a file name (editor windows give
    // theirs; output windows never do, so they stay plain), and highlighting
    // can be switched off and on. On by default.
    void SetLanguageFor(const QString &fileName);
    void SetHighlighting(bool on);
    bool Highlighting() const { return m_highlighting; }
    // The language the text is coloured as now: None while highlighting is
    // off, and until a small document that was loaded without style bytes
    // can be given them (see giveStyleBytes). A big one never gets them: it
    // is coloured as it comes into view (TViewColouring).
    kestova::Language ShownLanguage() const { return m_shown; }
    // Whether colouring has yet to reach the end of the text.
    bool ColouringPending() const;
    // Whether the document, as loaded, has a line too long to colour: it is
    // then shown plain whatever its name (see applyLexer).
    bool LongLines() const { return m_longLines; }
    // Whether that is why a document is not coloured now.
    bool PlainForLongLines() const
    {
        return m_longLines && m_highlighting && m_language != kestova::Language::None;
    }

signals:
    // The end of a load on a thread: the file's bytes are the text, or
    // (false) the text is empty again.
    void LoadFinished(bool ok);
    // How much of it is read, now and then while it runs.
    void LoadProgress(int percent);
    // The language, the highlighting switch or the loaded document changed,
    // and with them, perhaps, the colouring.
    void ColouringSet();
    // Text was kept out, and why; an empty reason once text goes in again.
    void InputRefusal(const QString &reason);
    // The control shows another document (a file loaded or read again):
    // markers and indicators of the old one are gone with it.
    void DocumentReplaced();

public slots:
    void paste() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;

private:
    QsciScintillaBase &Control() override { return *this; }
    // A screen reader starts or stops listening.
    void accessibilityActiveChanged(bool active) override;
    void takeChangeNotices(bool take);
    bool m_readerNotices = false; // a screen reader hears of changes
    bool m_changesAhead = false;  // changes are announced before they are made

    ILoader *createLoader(long long size);
    bool addBlock(ILoader *loader, std::string_view bytes);
    void installLoaded(ILoader *loader);
    void loadNow(int fd, long long size, const QString &fileName);
    void endLoad(unsigned id, int error);
    void stopLoad();

    kestova::Language wantedLanguage() const;
    bool hasStyleBytes() const;
    void adoptDocument(long document);
    bool giveStyleBytes();
    void applyLexer();
    void styleLongLines(int end);

    void initComforts();
    void applyComfortStyles();
    void updateComforts();
    void updateLineNumberWidth();
    void updateBraceHighlight();
    void typeNewLine();
    bool typeClosingBrace();
    long long blankRunBefore(long long from, long long limit) const;
    bool handledAtEntry(QKeyEvent *event);
    void takeRefusedDrag(QDragMoveEvent *event) const;

    QFont m_font;
    bool m_markedModified = false;
    bool m_refusalShown = false; // an InputRefusal with a reason is the latest
    bool m_lineNumbers = true;
    bool m_indentWithTabs = false;
    int m_marginDigits = -1; // digits the line-number margin was last sized for; -1 none yet
    std::pair<long long, long long> m_braces{-1, -1};
    void *m_ownDocument; // the document the control was created with
    bool m_highlighting = true;
    kestova::Language m_language = kestova::Language::None;
    kestova::Language m_shown = kestova::Language::None;
    // Colours a big document without style bytes; null for any other.
    std::unique_ptr<TViewColouring> m_viewColouring;
    bool m_longLines = false;
    // The caret's last column count in a long line, and the lowest place
    // edited since (see CaretLineColumn).
    struct ColumnCount {
        long lineStart = -1;
        long pos = -1;
        long long count = 0;
    };
    mutable ColumnCount m_column;
    mutable long m_editedFrom = std::numeric_limits<long>::max();
    unsigned long m_room = 0; // bytes AppendBytes last made room for

    // A load on a thread. The main thread makes and ends it; while it runs,
    // only the load thread touches the loader's document and the probe.
    std::unique_ptr<kestova::FileLoad> m_load;
    ILoader *m_loader = nullptr;
    kestova::TextProbe m_probe;
    long long m_loadSize = 0;
    unsigned m_loadId = 0; // tells a load's end from an earlier, stopped one's
    QTimer *m_loadProgress;
};
