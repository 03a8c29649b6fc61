#include "editor/ui/RichEdit.h"

#include "colouring/ui/Highlighting.h"
#include "colouring/ui/ViewColouring.h"
#include "editor/ui/MarkerNumbers.h"
#include "base/errors.h"
#include "files/fileload.h"
#include "editor/caretplace.h"
#include "colouring/longline.h"
#include "files/openfile.h"
#include "files/savefile.h"
#include "files/ui/FileName.h"
#include "editor/textprobe.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <cstdint>
#include <unistd.h>
#include <utility>

namespace {

// From this size on a file loads on a thread; a smaller one takes a few
// milliseconds to load at once.
constexpr long long kLoadOnThreadFrom = 4LL << 20;

// Appended output up to this size is given room for twice what it holds.
constexpr unsigned long kDoubleRoomUpTo = 4UL << 20;

// Opens a file to be read; `size` is its size now.
int openForReading(const QString &fileName, long long &size)
{
    kestova::RegularFile file(fileNameBytes(fileName));
    if (!file.refusal().empty())
        throw kestova::NotRegularFileError(file.refusal());
    if (!file.isOpen())
        throw kestova::KvError("Cannot open file " + fileName.toStdString());
    size = file.size();
    return file.release();
}

// A big document never gets style bytes: it is coloured as it is shown.
long documentOptions(kestova::Language language, long long size)
{
    return language == kestova::Language::None || size >= TViewColouring::from
               ? QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE
               : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
}

// What a screen reader, an on-screen keyboard or dictation finds in the text
// control: the control's own interface, except that text put in through it
// must be text the document can hold. The control's own would turn a
// character a Latin-1 document cannot hold into a '?' before the document
// ever sees it; here it is refused as typing refuses it.
class GuardedTextAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    GuardedTextAccessible(TRichEdit *edit, QAccessibleInterface *own)
        : QAccessibleWidget(edit, QAccessible::EditableText), m_edit(edit), m_own(own),
          m_text(own->textInterface()), m_editable(own->editableTextInterface())
    {
    }
    ~GuardedTextAccessible() override { QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(m_own)); }

    QAccessible::State state() const override { return m_own->state(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void deleteText(int startOffset, int endOffset) override { m_editable->deleteText(startOffset, endOffset); }
    void insertText(int offset, const QString &text) override
    {
        if (admits(text))
            m_editable->insertText(offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (admits(text))
            m_editable->replaceText(startOffset, endOffset, text);
    }

    void selection(int index, int *startOffset, int *endOffset) const override
    {
        m_text->selection(index, startOffset, endOffset);
    }
    int selectionCount() const override { return m_text->selectionCount(); }
    void addSelection(int startOffset, int endOffset) override { m_text->addSelection(startOffset, endOffset); }
    void removeSelection(int index) override { m_text->removeSelection(index); }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        m_text->setSelection(index, startOffset, endOffset);
    }
    int cursorPosition() const override { return m_text->cursorPosition(); }
    void setCursorPosition(int position) override { m_text->setCursorPosition(position); }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    QString text(int startOffset, int endOffset) const override { return m_text->text(startOffset, endOffset); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return m_text->textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return m_text->textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return m_text->textAtOffset(offset, boundary, startOffset, endOffset);
    }
    int characterCount() const override { return m_text->characterCount(); }
    QRect characterRect(int offset) const override { return m_text->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return m_text->offsetAtPoint(point); }
    void scrollToSubstring(int startIndex, int endIndex) override { m_text->scrollToSubstring(startIndex, endIndex); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        return m_text->attributes(offset, startOffset, endOffset);
    }

private:
    // A read-only control refuses every edit itself, saying nothing.
    bool admits(const QString &text) const { return !m_edit || m_edit->isReadOnly() || m_edit->Admits(text); }

    QPointer<TRichEdit> m_edit;
    QAccessibleInterface *m_own; // the control's own, in the accessibility cache; ours to delete
    QAccessibleTextInterface *m_text;
    QAccessibleEditableTextInterface *m_editable;
};

// The control's own accessible text interface counts the characters from the
// start of the document at every keystroke and every caret move, even with no
// assistive technology listening: typing near the end of a big file, or
// compiler output streaming in, then costs time in proportion to the whole
// text. While nothing listens, a plain editable-text interface (name, role,
// state) serves instead; once a screen reader is active, the full one is made,
// guarded as above.
QAccessibleInterface *textAccessible(const QString &, QObject *object)
{
    // Set while the control's own interface is being made, which asks the
    // factories again: then this one stands aside.
    static bool makingOwn = false;
    auto *edit = qobject_cast<TRichEdit *>(object);
    if (!edit || makingOwn)
        return nullptr;
    if (!QAccessible::isActive())
        return new QAccessibleWidget(edit, QAccessible::EditableText);
    makingOwn = true;
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(edit);
    makingOwn = false;
    // Never without them: the control's own implements both.
    if (!own || !own->textInterface() || !own->editableTextInterface())
        return nullptr;
    return new GuardedTextAccessible(edit, own);
}

} // namespace

TRichEdit::TRichEdit(QWidget *parent) : QsciScintilla(parent)
{
    // Installed after the control's own factory, so it is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(textAccessible);
        return true;
    }();
    (void)installed;

    // The control's own document is kept alive, to be handed back when this
    // one goes. Ours carries no style bytes (nothing here is styled): half
    // the memory, and half the copying when a growing text moves its buffer.
    m_ownDocument = reinterpret_cast<void *>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, static_cast<long>(reinterpret_cast<std::intptr_t>(m_ownDocument)));
    const long document = SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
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
    takeChangeNotices(QAccessible::isActive());
    QAccessible::installActivationObserver(this);
    // The selection stays visible while a dialog has the focus.
    SendScintilla(SCI_HIDESELECTION, 0);
    // Scintilla shows a NUL byte as a "NUL" mark, so nothing in the text is hidden.
    setFont(font());
    m_font = font();
    m_loadProgress = new QTimer(this);
    m_loadProgress->setInterval(100);
    connect(m_loadProgress, &QTimer::timeout, this, [this] {
        const auto read = static_cast<long long>(m_load->bytesRead());
        emit LoadProgress(static_cast<int>(std::min(99LL, read * 100 / std::max(1LL, m_loadSize))));
    });
    // The control's own update handler counts the caret's column from the
    // line's start, for a signal nothing here listens to: in a line of
    // megabytes that is tens of milliseconds at every key.
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &TRichEdit::styleLongLines);
    // A document that had to wait for its style bytes gets them once it is
    // saved (see applyLexer).
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] {
        if (m_shown != wantedLanguage() && !hasStyleBytes())
            applyLexer();
    });
    initComforts();
}

// Scintilla's loader: fills a new document without notifications or undo
// history, so a big file goes into the gap buffer at the cost of one read.
// Its implementation lives in the Scintilla library, so the declaration must
// keep external linkage: in an unnamed namespace the compiler may conclude
// that nothing implements it.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

TRichEdit::~TRichEdit()
{
    QAccessible::removeActivationObserver(this);
    stopLoad();
    m_viewColouring.reset();
    // Hand the control back the document it was made with.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, static_cast<long>(reinterpret_cast<std::intptr_t>(m_ownDocument)));
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, static_cast<long>(reinterpret_cast<std::intptr_t>(m_ownDocument)));
}

void TRichEdit::takeChangeNotices(bool take)
{
    // The control announces insertions and deletions to a screen reader from
    // its modification notices, and its handler of them walks the text from
    // its start at every change: typing near the end of a big file, or
    // output streaming in, would cost time in proportion to the whole text.
    // So they come only while a reader listens. Caret and content updates
    // arrive either way, as SCN_UPDATEUI.
    // The notices before a change carry no such cost.
    m_readerNotices = take;
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>((take ? SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT : 0) |
                                                                  (m_changesAhead ? SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE : 0)));
}

void TRichEdit::accessibilityActiveChanged(bool active)
{
    takeChangeNotices(active);
    // The interface made while the other state held is kept by Qt; it goes,
    // so that the next one asked for fits: the full one for a reader, the
    // plain one (see plainAccessible) once nothing listens.
    QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(this);
    if (cached && (cached->textInterface() != nullptr) != active)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

ILoader *TRichEdit::createLoader(long long size)
{
    // Room to spare past the end: the first keys typed into a big file must
    // not make the control grow, and so copy, its whole buffer.
    const long long room = size + size / 64 + 4096;
    return reinterpret_cast<ILoader *>(
        SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(room), documentOptions(wantedLanguage(), size)));
}

bool TRichEdit::addBlock(ILoader *loader, std::string_view bytes)
{
    if (loader->AddData(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())) != SC_STATUS_OK)
        return false;
    m_probe.feed(bytes);
    return true;
}

void TRichEdit::installLoaded(ILoader *loader)
{
    adoptDocument(static_cast<long>(reinterpret_cast<std::intptr_t>(loader->ConvertToDocument())));
    // The file decides code page and line ends.
    SendScintilla(SCI_SETCODEPAGE, m_probe.isUtf8() ? static_cast<unsigned long>(SC_CP_UTF8) : 0UL);
    setEolMode(m_probe.usesCrLf() ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
    // The loader's document records no history; edits from here on must.
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    m_longLines = m_probe.hasLongLines();
    applyLexer();
    SendScintilla(SCI_GOTOPOS, 0UL);
    emit ColouringSet();
}

void TRichEdit::LoadFromFile(const QString &fileName)
{
    long long size = 0;
    loadNow(openForReading(fileName, size), size, fileName);
}

void TRichEdit::loadNow(int fd, long long size, const QString &fileName)
{
    stopLoad();
    ILoader *loader = createLoader(size);
    if (!loader) {
        ::close(fd);
        throw kestova::KvError("Not enough memory to open " + fileName.toStdString());
    }
    m_probe = {};
    const int error = kestova::readBlocks(fd, [&](std::string_view bytes) { return addBlock(loader, bytes); });
    ::close(fd);
    if (error) {
        loader->Release();
        throw kestova::KvError("Cannot read file " + fileName.toStdString());
    }
    installLoaded(loader);
}

bool TRichEdit::BeginLoad(const QString &fileName)
{
    long long size = 0;
    const int fd = openForReading(fileName, size);
    if (size < kLoadOnThreadFrom) {
        loadNow(fd, size, fileName);
        return true;
    }
    stopLoad();
    ILoader *loader = createLoader(size);
    if (!loader) {
        ::close(fd);
        throw kestova::KvError("Not enough memory to open " + fileName.toStdString());
    }
    m_loader = loader;
    m_probe = {};
    m_loadSize = size;
    const unsigned id = ++m_loadId;
    // Nothing may be typed into, or saved from, a half-loaded document.
    setReadOnly(true);
    m_load = std::make_unique<kestova::FileLoad>(
        fd, [this, loader](std::string_view bytes) { return addBlock(loader, bytes); },
        [this, id](int error) {
            // On the main thread; dropped if the control is gone by then.
            QMetaObject::invokeMethod(this, [this, id, error] { endLoad(id, error); }, Qt::QueuedConnection);
        });
    m_loadProgress->start();
    emit LoadProgress(0);
    return false;
}

void TRichEdit::endLoad(unsigned id, int error)
{
    if (!m_load || id != m_loadId)
        return; // a load stopped before its end arrived
    m_load.reset(); // joins the thread, which has nothing left to do
    m_loadProgress->stop();
    ILoader *loader = std::exchange(m_loader, nullptr);
    setReadOnly(false);
    if (error) {
        loader->Release();
        emit LoadFinished(false);
        return;
    }
    installLoaded(loader);
    emit LoadFinished(true);
}

void TRichEdit::stopLoad()
{
    if (!m_load)
        return;
    m_load.reset();
    m_loadProgress->stop();
    std::exchange(m_loader, nullptr)->Release();
    setReadOnly(false);
}

void TRichEdit::SaveToFile(const QString &fileName) const
{
    if (kestova::saveFile(fileNameBytes(fileName), Bytes()))
        throw kestova::KvError("Cannot create file " + fileName.toStdString());
}

void TRichEdit::AppendBytes(std::string_view bytes)
{
    if (bytes.empty())
        return;
    // Text arriving is not an edit of the user's, so Undo doesn't take it
    // back, nor does its history keep a second copy of everything that came.
    // Edits recorded before it lie before the end, where nothing moves.
    // The view follows the output only while its last line is in sight, and
    // the caret and selection stay where the user put them: a line being
    // copied keeps its selection, and typing lands at the caret.
    const long onScreen = SendScintilla(SCI_LINESONSCREEN);
    const bool following = SendScintilla(SCI_GETFIRSTVISIBLELINE) + onScreen >= SendScintilla(SCI_GETLINECOUNT);
    // The control makes room a sixth at a time: a megabyte arriving in
    // pieces moves to a new block a dozen times or more, each block's pages
    // faulted in anew. Doubling takes that to a handful; past a few
    // megabytes the control's own steps keep any one copy short.
    const unsigned long needed = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)) + bytes.size();
    if (needed > m_room && needed <= kDoubleRoomUpTo) {
        m_room = 2 * needed;
        SendScintilla(SCI_ALLOCATE, m_room);
    }
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    if (following)
        SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0L, SendScintilla(SCI_GETLINECOUNT) - onScreen)));
}

void TRichEdit::NoticeChangesAhead()
{
    m_changesAhead = true;
    takeChangeNotices(m_readerNotices);
}

std::pair<long, long> TRichEdit::ShownLines() const
{
    const long top = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long bottom = top + SendScintilla(SCI_LINESONSCREEN);
    return {SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top)),
            SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(bottom))};
}

std::string_view TRichEdit::Bytes() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto *text = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, static_cast<std::size_t>(length)};
}

std::array<std::string_view, 2> TRichEdit::BytesIn(long long from, long long to) const
{
    const long long gap = SendScintilla(SCI_GETGAPPOSITION);
    const auto span = [this](long long a, long long b) {
        if (b <= a)
            return std::string_view();
        // The control answers with the pointer in its long result (64 bits here).
        const auto *text = reinterpret_cast<const char *>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(a), static_cast<long>(b - a)));
        return std::string_view(text, static_cast<std::size_t>(b - a));
    };
    return {span(from, std::min(to, gap)), span(std::max(from, gap), to)};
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
    const auto replaceTarget = [this](long long from, long long to, std::string_view with) {
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), static_cast<long>(to));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.data());
    };
    // The control takes a part of the text out line by line, but empties a
    // whole document at once: when a big range is most of the text, putting
    // in the whole new text, the bytes around the range copied along, is the
    // faster way to the same result and the same single Undo step.
    const long long length = SendScintilla(SCI_GETLENGTH);
    const long long range = end - start;
    if (range >= (1LL << 20) && range * 3 >= length * 2 && range < length) {
        const std::string_view text = Bytes();
        std::string whole;
        whole.reserve(static_cast<std::size_t>(length - range) + bytes.size());
        whole.append(text.substr(0, static_cast<std::size_t>(start)));
        whole.append(bytes);
        whole.append(text.substr(static_cast<std::size_t>(end)));
        replaceTarget(0, length, whole);
    } else {
        replaceTarget(start, end, bytes);
    }
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(start + static_cast<long long>(bytes.size())));
}

std::pair<long long, long long> TRichEdit::CaretLineColumn() const
{
    const long pos = SendScintilla(SCI_GETSELECTIONSTART);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // In a long line the count goes on from the last one while nothing
    // before that place was edited since: every edit lowers the control's
    // styled end to where it was made, and the pieces' styling (the only
    // thing raising it again) notes how low it had gone.
    long from = lineStart;
    long long column = 0;
    if (m_longLines) {
        const long edited = std::min(m_editedFrom, static_cast<long>(SendScintilla(SCI_GETENDSTYLED)));
        if (m_column.lineStart == lineStart && m_column.pos <= pos && edited >= m_column.pos) {
            from = m_column.pos;
            column = m_column.count;
        }
    }
    const bool utf8 = IsUtf8();
    for (const std::string_view piece : BytesIn(from, pos))
        column += kestova::countCharacters(piece, utf8);
    if (m_longLines) {
        m_column = {lineStart, pos, column};
        m_editedFrom = std::numeric_limits<long>::max();
    }
    return {line + 1, column + 1};
}

long long TRichEdit::LineCount() const
{
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long length = SendScintilla(SCI_GETLENGTH);
    const long lastStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lines - 1));
    return lastStart == length ? lines - 1 : lines;
}

long long TRichEdit::Length() const
{
    return SendScintilla(SCI_GETLENGTH);
}

long TRichEdit::LineAt(long long position) const
{
    return SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

void TRichEdit::ShowPlace(long line, long column)
{
    const long last = SendScintilla(SCI_GETLINECOUNT) - 1;
    const long index = std::clamp(line - 1, 0L, last);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(index));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index));
    // Characters, as the line:column panel counts them. A character is at
    // least one byte, so a column past the line's byte count is past its
    // end; the control answers 0 when the count runs past the text's end.
    long position = start;
    if (column > 1) {
        position = column - 1 < end - start
                       ? SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), column - 1)
                       : end;
        if (position <= start || position > end)
            position = end;
    }
    // The caret goes there unscrolled, the line to the middle; scrolling to
    // the caret then only moves sideways, as it is well inside the view.
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    const long onScreen = SendScintilla(SCI_LINESONSCREEN);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0L, index - onScreen / 2)));
    SendScintilla(SCI_SCROLLCARET);
}

bool TRichEdit::IsUtf8() const
{
    return SendScintilla(SCI_GETCODEPAGE) == SC_CP_UTF8;
}

void TRichEdit::SetEditorFont(const QFont &font)
{
    m_font = font;
    setFont(ShownFont());
    // Each style of a lexer has a font of its own.
    if (m_shown != kestova::Language::None || m_longLines)
        dressStyles(*this, m_shown, ShownFont());
    // Setting the font resets every style to it.
    applyComfortStyles();
}

void TRichEdit::SetLanguageFor(const QString &fileName)
{
    m_language = kestova::languageForFileName(fileNameBytes(fileName));
    if (wantedLanguage() != m_shown)
        applyLexer();
    emit ColouringSet();
}

void TRichEdit::SetHighlighting(bool on)
{
    m_highlighting = on;
    if (wantedLanguage() != m_shown)
        applyLexer();
    emit ColouringSet();
}

kestova::Language TRichEdit::wantedLanguage() const
{
    return m_highlighting && !m_longLines ? m_language : kestova::Language::None;
}

bool TRichEdit::hasStyleBytes() const
{
    return (SendScintilla(SCI_GETDOCUMENTOPTIONS) & SC_DOCUMENTOPTION_STYLES_NONE) == 0;
}

void TRichEdit::adoptDocument(long document)
{
    m_viewColouring.reset();
    // These belong to the document, not to the control, so they follow it.
    const unsigned long codePage = SendScintilla(SCI_GETCODEPAGE);
    const unsigned long eolMode = SendScintilla(SCI_GETEOLMODE);
    const unsigned long tabWidth = SendScintilla(SCI_GETTABWIDTH);
    const unsigned long indent = SendScintilla(SCI_GETINDENT);
    const unsigned long useTabs = SendScintilla(SCI_GETUSETABS);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETCODEPAGE, codePage);
    SendScintilla(SCI_SETEOLMODE, eolMode);
    SendScintilla(SCI_SETTABWIDTH, tabWidth);
    SendScintilla(SCI_SETINDENT, indent);
    SendScintilla(SCI_SETUSETABS, useTabs);
    emit DocumentReplaced();
}

bool TRichEdit::giveStyleBytes()
{
    // Moving the text into a document with style bytes leaves its Undo
    // history behind, so it waits until nothing would be lost: no change
    // since the last save, nothing to redo.
    if (Modified() || SendScintilla(SCI_CANREDO))
        return false;
    const long old = SendScintilla(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, old); // keeps the bytes below alive
    const std::string_view text = Bytes();
    const unsigned long anchor = SendScintilla(SCI_GETANCHOR);
    const unsigned long caret = SendScintilla(SCI_GETCURRENTPOS);
    const unsigned long firstLine = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const unsigned long xOffset = SendScintilla(SCI_GETXOFFSET);
    // Filled by a loader, which tells nothing to the view: a line of
    // megabytes is never laid out before its styles are cut (applyLexer).
    auto *loader = reinterpret_cast<ILoader *>(SendScintilla(
        SCI_CREATELOADER, static_cast<unsigned long>(text.size() + 1), static_cast<long>(SC_DOCUMENTOPTION_DEFAULT)));
    if (!loader || loader->AddData(text.data(), static_cast<std::ptrdiff_t>(text.size())) != SC_STATUS_OK) {
        if (loader)
            loader->Release();
        SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
        return false;
    }
    adoptDocument(static_cast<long>(reinterpret_cast<std::intptr_t>(loader->ConvertToDocument())));
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    // The new document's caret is at its start already; putting it there
    // again lays the first line out, seconds for a line of megabytes whose
    // styles are not cut yet.
    if (anchor != 0 || caret != 0)
        SendScintilla(SCI_SETSEL, anchor, static_cast<long>(caret));
    SendScintilla(SCI_SETFIRSTVISIBLELINE, firstLine);
    SendScintilla(SCI_SETXOFFSET, xOffset);
    return true;
}

void TRichEdit::applyLexer()
{
    // Style bytes cost one byte per byte of text, so documents get them only
    // when a lexer needs them: at loading, or later on the way here.
    // A big one never gets them (see TViewColouring).
    kestova::Language shown = wantedLanguage();
    m_viewColouring.reset();
    const bool inView = shown != kestova::Language::None && !hasStyleBytes() && Length() >= TViewColouring::from;
    if (shown != kestova::Language::None && !inView && !hasStyleBytes() && !giveStyleBytes())
        shown = kestova::Language::None;
    if (m_longLines && !hasStyleBytes())
        giveStyleBytes();
    // A new document comes without a lexer, so it is always set anew here.
    setDocumentLanguage(*this, inView ? kestova::Language::None : shown);
    // A long line is shown plain, in pieces (see longline.h). Its styles
    // are all 0 now: they are cut before anything lays the line out.
    m_column = {};
    if (m_longLines) {
        std::string styles(static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)), '\0');
        kestova::cutLongRuns(styles);
        SendScintilla(SCI_STARTSTYLING, 0UL);
        SendScintilla(SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());
    }
    SendScintilla(SCI_SETPOSITIONCACHE, m_longLines ? 1UL << 16 : 1024UL);
    if (shown != kestova::Language::None || m_longLines)
        dressStyles(*this, shown, ShownFont());
    else
        setFont(ShownFont());
    // With a lexer, a paint colours a few milliseconds' worth past what was
    // coloured, and the rest follows bit by bit while the program is idle:
    // a big file never waits for the whole of it. Without one nothing is
    // coloured, and idle colouring would wait for it forever, awake.
    SendScintilla(SCI_SETIDLESTYLING, static_cast<unsigned long>(shown == kestova::Language::None || inView
                                                                      ? SC_IDLESTYLING_NONE
                                                                      : SC_IDLESTYLING_ALL));
    applyComfortStyles();
    m_shown = shown;
    if (inView)
        m_viewColouring = std::make_unique<TViewColouring>(static_cast<IViewColouredText &>(*this), shown, marks::viewColours);
}

bool TRichEdit::ColouringPending() const
{
    if (m_viewColouring)
        return !m_viewColouring->Scanned();
    return m_shown != kestova::Language::None && SendScintilla(SCI_GETENDSTYLED) < SendScintilla(SCI_GETLENGTH);
}

void TRichEdit::styleLongLines(int end)
{
    // Asked for by the control (no lexer is set) up to where it shows the
    // text; after an edit, from the edit on. Text keeps its styles as it
    // moves, so only what came in since, one run of style 0 where it came,
    // can need cutting: a window at a time from there, until one needs
    // nothing. The rest counts as styled as it is.
    if (!m_longLines || !hasStyleBytes())
        return;
    constexpr long long window = 4096;
    const long long to = std::min<long long>(end, SendScintilla(SCI_GETLENGTH));
    const long edited = SendScintilla(SCI_GETENDSTYLED);
    m_editedFrom = std::min(m_editedFrom, edited);
    for (long long from = edited; from < to; from += window) {
        std::string styles(static_cast<std::size_t>(std::min(window, to - from)), '\0');
        for (std::size_t i = 0; i < styles.size(); ++i)
            styles[i] = static_cast<char>(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(from) + i));
        if (!kestova::cutLongRuns(styles))
            break;
        SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(from));
        SendScintilla(SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());
    }
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(std::max(0LL, to)));
}
