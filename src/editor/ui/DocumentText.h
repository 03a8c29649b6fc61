#pragma once
#include <QByteArray>
#include <QFont>
#include <QString>
#include <optional>
#include <string_view>
#include <utility>

class QWidget;
class ITextEdits;

// The text a document window shows, as the Edit and Search commands act on
// it: the text control of an editor or a compile, or the view of a run's
// output. Offsets are byte offsets into the text; lines and columns are
// one-based, as the status bar shows them.
class IDocumentText {
public:
    // The widget that shows the text.
    virtual QWidget &Widget() = 0;
    // The text's bytes in place: valid until the next change.
    virtual std::string_view Bytes() const = 0;
    // `text` as the text's bytes would hold it; none when it cannot hold one
    // of its characters (an encoder would put a '?' in its place, which could
    // then match a real question mark).
    virtual std::optional<QByteArray> Encode(const QString &text) const = 0;
    virtual long long SelStart() const = 0;
    virtual long long SelLength() const = 0;
    virtual void SetSelection(long long start, long long length) = 0;
    // The selected bytes in place: valid until the next change.
    virtual std::string_view SelectedBytes() const = 0;
    virtual void SelectAll() = 0;
    virtual void Copy() = 0;
    // The lines with text: not an empty one after a final line break.
    virtual long long LineCount() const = 0;
    // A line past the end is the last line; the line goes to the middle of
    // the view.
    virtual void GoToPlace(long long line, long long column) = 0;
    // Of the selection start.
    virtual std::pair<long long, long long> CaretLineColumn() const = 0;
    // The font documents were given, and the one shown for it.
    virtual QFont EditorFont() const = 0;
    virtual QFont ShownFont() const = 0;
    virtual void SetEditorFont(const QFont &font) = 0;
    // What changes the text; null for a text that is only read.
    virtual ITextEdits *Edits() = 0;

protected:
    ~IDocumentText() = default;
};

// The changes a text that may be edited takes.
class ITextEdits {
public:
    virtual void Cut() = 0;
    virtual void Paste() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Whether `text` may go in; when not, the window says why.
    virtual bool Admits(const QString &text) = 0;
    // Puts bytes in place of the selection and leaves the caret after them.
    virtual void ReplaceSelection(std::string_view bytes) = 0;
    // Replaces [start, end) in one step that one Undo takes back.
    virtual void ReplaceRange(long long start, long long end, std::string_view bytes) = 0;

protected:
    ~ITextEdits() = default;
};
