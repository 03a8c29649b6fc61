/*
 * Remembers per file the messages published last about it and puts them on the editor that shows
 * it. Publish() files a list's messages in m_files under one key per file and marks the open
 * editors; Follow() marks an editor from there once its text is loaded. Withdraw() removes entries
 * and marks, while Offer() marks one editor straight from a list and leaves m_files as it was.
 * Windows and lists are held by QPointer, so they can turn null and are checked before use.
 */
#include "diagnostics/ui/MarkRegistry.h"

#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/EditorMarks.h"
#include "editor/ui/DocumentWindow.h"
#include "editor/ui/RichEdit.h"
#include "files/ui/FileName.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

namespace {

// One name for a file however it is spelled: its canonical path while it
// exists, its absolute path otherwise.
std::string fileKey(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return fileNameBytes(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

TMarkRegistry::TMarkRegistry(QObject *parent) : QObject(parent) {}

void TMarkRegistry::Follow(TDocumentWindow *editor)
{
    // Windows deleted since the last call have turned null and are dropped here.
    m_followed.removeAll(nullptr);
    m_followed.append(editor);
    // The caption and m_files are read when this runs, so after a load it finds what is published
    // by then.
    const auto markLoaded = [this, editor] {
        const auto found = m_files.find(fileKey(editor->Caption()));
        if (found != m_files.end() && found->second.from)
            mark(editor, found->second.from, found->second.messages);
    };
    // A load replaces the control's document, and the marks on it.
    if (editor->RichEdit1->Loading())
        connect(
            editor->RichEdit1, &TRichEdit::LoadFinished, this,
            [markLoaded](bool ok) {
                if (ok)
                    markLoaded();
            },
            Qt::SingleShotConnection);
    else
        markLoaded();
}

QList<TDocumentWindow *> TMarkRegistry::editors() const
{
    QList<TDocumentWindow *> editors;
    for (const auto &editor : m_followed)
        if (editor && !editor->isHidden())
            editors.append(editor);
    if (editors.isEmpty())
        return editors;
    if (const QMdiArea *area = editors.front()->mdiArea()) {
        // The history ends with the window active last, so a higher index sorts first: 0, 2, 1
        // become 2, 1, 0. A window that is not in it has index -1 and goes to the end.
        const auto order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        std::stable_sort(editors.begin(), editors.end(),
                         [&order](TDocumentWindow *a, TDocumentWindow *b) { return order.indexOf(a) > order.indexOf(b); });
    }
    return editors;
}

TDocumentWindow *TMarkRegistry::EditorOf(const QString &fileName) const
{
    const std::string wanted = fileKey(fileName);
    for (TDocumentWindow *editor : editors())
        if (fileKey(editor->Caption()) == wanted)
            return editor;
    return nullptr;
}

TMarkRegistry::ByFile TMarkRegistry::byFile(const TDiagnosticList &from)
{
    // Messages come file by file, so one look-up serves a run of them and
    // the runs after it about the same file.
    ByFile files;
    const std::string *lastFile = nullptr;
    // Adding to a std::map leaves pointers to its other values valid, so this one can serve
    // several runs.
    std::vector<kestova::MessageAt> *current = nullptr;
    for (const kestova::FileRun &run : from.Files().runs()) {
        if (!lastFile || run.file != *lastFile) {
            lastFile = &run.file;
            current = &files[fileKey(qFileName(run.file))];
        }
        // Appends, since a file can come back after another: runs about A, B and A leave A with
        // the messages of the first run, then those of the third.
        current->insert(current->end(), run.messages.begin(), run.messages.end());
    }
    return files;
}

// Takes the messages by value: Publish() passes a copy, as m_files keeps its own, and Offer()
// moves in a vector it has no more use for.
void TMarkRegistry::mark(TDocumentWindow *editor, TDiagnosticList *from, std::vector<kestova::MessageAt> messages)
{
    TEditorMarks::For(editor->RichEdit1)->Set(from->Messages(), std::move(messages), from);
}

void TMarkRegistry::Publish(TDiagnosticList *from)
{
    // Each file's editor looked up once; of two, the one activated last.
    std::map<std::string, TDocumentWindow *> open;
    // emplace() keeps the entry a key already has, and editors() lists the window activated last
    // first, so that one is kept.
    for (TDocumentWindow *editor : editors())
        open.emplace(fileKey(editor->Caption()), editor);
    // Files this list has no messages about keep their entries and their marks.
    for (auto &[key, messages] : byFile(*from)) {
        Marks &marks = m_files[key];
        marks = {from, std::move(messages)};
        if (const auto editor = open.find(key); editor != open.end())
            mark(editor->second, from, marks.messages);
    }
}

void TMarkRegistry::Withdraw(TDocumentWindow *editor, const TDiagnosticList *previous)
{
    m_files.erase(fileKey(editor->Caption()));
    // Entries whose list was deleted go too, even when `previous` is null.
    std::erase_if(m_files, [previous](const auto &file) {
        return !file.second.from || (previous && file.second.from == previous);
    });
    // Of() makes no marks just to clear them, and its default kind leaves those of the check in
    // place.
    if (TEditorMarks *own = TEditorMarks::Of(editor->RichEdit1))
        own->Clear();
    if (!previous)
        return;
    for (TDocumentWindow *document : editors())
        if (TEditorMarks *marks = TEditorMarks::Of(document->RichEdit1); marks && marks->From() == previous)
            marks->Clear();
}

void TMarkRegistry::Offer(TDocumentWindow *editor, TDiagnosticList *from)
{
    if (const TEditorMarks *marks = TEditorMarks::Of(editor->RichEdit1); marks && marks->From() == from)
        return;
    ByFile files = byFile(*from);
    // Without messages about this file, the editor keeps the marks it has.
    if (const auto found = files.find(fileKey(editor->Caption())); found != files.end())
        mark(editor, from, std::move(found->second));
}
