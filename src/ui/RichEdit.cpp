/*
 * Wraps a Scintilla editor so that the program can work on the raw bytes of a text: load, save,
 * append output, replace ranges and report the caret. The text lives in Scintilla alone and is
 * reached by messages. Positions and lengths are byte offsets, while the caret's column counts
 * characters. LoadFromFile settles the code page and the line-end mode from the bytes it reads,
 * and later calls work under that choice.
 */
#include "RichEdit.h"

#include "errors.h"
#include "savefile.h"
#include "textprobe.h"

#include <QFile>
#include <vector>

TRichEdit::TRichEdit(QWidget *parent) : QsciScintilla(parent)
{
    setWrapMode(QsciScintilla::WrapNone);
    setTabIndents(false);
    setIndentationsUseTabs(true);
    setAutoIndent(false);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setEolMode(QsciScintilla::EolUnix);
    setUtf8(true);
    // The selection stays visible while a dialog has the focus.
    SendScintilla(SCI_HIDESELECTION, 0);
    // Scintilla shows a NUL byte as a "NUL" mark, so nothing in the text is hidden.
    setFont(font());
    m_font = font();
}

void TRichEdit::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that does not open throws here, before the clear below, so the text already in the
    // editor stays.
    if (!file.open(QIODevice::ReadOnly))
        throw kestova::KvError("Cannot open file " + fileName.toStdString());

    // Read in blocks straight into the gap buffer: no whole-file copy, and no
    // undo history for the load itself.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    const qint64 size = file.size();
    // Allocating once spares the buffer from growing block by block. The size is only a hint: the
    // loop reads until it gets 0 bytes, so a file that reports size 0 is still read.
    if (size > 0)
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(size + 1));
    kestova::TextProbe probe;
    std::vector<char> block(1 << 20);
    bool failed = false;
    for (;;) {
        const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        probe.feed({block.data(), static_cast<std::size_t>(n)});
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(n), block.data());
    }
    // The probe has to see all the blocks first, so this follows the loop. It changes how the
    // bytes are shown, not the bytes: other text is taken as one byte a character.
    SendScintilla(SCI_SETCODEPAGE, probe.isUtf8() ? static_cast<unsigned long>(SC_CP_UTF8) : 0UL);
    setEolMode(probe.usesCrLf() ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0UL);
    // Thrown only now, so that undo collection is on again; the editor keeps the part that was
    // read.
    if (failed)
        throw kestova::KvError("Cannot read file " + fileName.toStdString());
}

void TRichEdit::SaveToFile(const QString &fileName) const
{
    if (kestova::writeFileAtomically(QFile::encodeName(fileName).toStdString(), Bytes()))
        throw kestova::KvError("Cannot create file " + fileName.toStdString());
}

void TRichEdit::AppendBytes(std::string_view bytes)
{
    if (bytes.empty())
        return;
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(length));
}

std::string_view TRichEdit::Bytes() const
{
    // The view points into Scintilla's own buffer and holds only until the text next changes; copy
    // it to keep it longer.
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto *text = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, static_cast<std::size_t>(length)};
}

long long TRichEdit::SelStart() const
{
    return SendScintilla(SCI_GETSELECTIONSTART);
}

long long TRichEdit::SelLength() const
{
    return SendScintilla(SCI_GETSELECTIONEND) - SendScintilla(SCI_GETSELECTIONSTART);
}

void TRichEdit::SetSelection(long long start, long long length)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + length));
}

std::string_view TRichEdit::SelectedBytes() const
{
    const auto start = static_cast<std::size_t>(SelStart());
    return Bytes().substr(start, static_cast<std::size_t>(SelLength()));
}

void TRichEdit::ReplaceSelection(std::string_view bytes)
{
    ReplaceRange(SelStart(), SelStart() + SelLength(), bytes);
}

void TRichEdit::ReplaceRange(long long start, long long end, std::string_view bytes)
{
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), static_cast<long>(end));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    // The caret goes behind the new text: replacing bytes 10 to 14 with 3 bytes leaves it at 13.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(start + static_cast<long long>(bytes.size())));
}

std::pair<long long, long long> TRichEdit::CaretLineColumn() const
{
    const long pos = SendScintilla(SCI_GETSELECTIONSTART);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Counts characters, not bytes: behind the "é" of "é=1" the caret is at byte 2, but the column
    // is 2, not 3.
    const long column = SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), pos);
    return {line + 1, column + 1};
}

long long TRichEdit::LineCount() const
{
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long length = SendScintilla(SCI_GETLENGTH);
    const long lastStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lines - 1));
    // Scintilla counts the empty line behind a final line break, which is left out here: "a\n" has
    // two lines there, the last starting at 2, the length, so the result is 1. An empty text gives
    // 0.
    return lastStart == length ? lines - 1 : lines;
}

bool TRichEdit::IsUtf8() const
{
    return SendScintilla(SCI_GETCODEPAGE) == SC_CP_UTF8;
}

void TRichEdit::SetEditorFont(const QFont &font)
{
    m_font = font;
    setFont(font);
}
