#pragma once
#include "editor/ui/DocumentWindow.h"
#include "editor/ui/OutputWindow.h"

#include "files/disksnapshot.h"

#include <QPointer>
#include <optional>

class Prompts;
class QLabel;

// An editor window: one document, named by its caption.
class TMDIChild : public TDocumentWindow {
    Q_OBJECT
public:
    TMDIChild(Prompts &prompts, QWidget *parent = nullptr);
    ~TMDIChild() override;

    // A program of this document's (a compile, a run) has started with
    // `output` as its window: this window stays open while that one refuses
    // to close, and the output is this document's latest of its kind.
    void OutputStarted(TOutputWindow *output);
    // This document's latest output window of a kind; null once it has gone.
    template <typename Window>
    Window *Latest() const
    {
        for (const auto &output : m_latest)
            if (auto *window = qobject_cast<Window *>(output.data()))
                return window;
        return nullptr;
    }
    // The latest output window of each kind that is still there, the most
    // recently started first.
    QList<TOutputWindow *> LatestOutputs() const;

    // Throws, saying why, while the file is still being loaded: nothing may
    // write or compile a half-loaded document.
    void RefuseWhileLoading() const;

    // Writes the text to the file the caption names and clears the modified
    // flag; true then. When another program changed the file since this
    // window last read or wrote it, asks first: false on No, with nothing written.
    bool Save();
    void SaveAs(const QString &fileName);

    bool CloseQuery() override;

    // The file as this window last read or wrote it; none while the window
    // has never done either.
    std::optional<kestova::DiskSnapshot> OnDisk;
    // Records the file as read or written (`seen` taken just before) and
    // takes back a note that it was deleted.
    void NoteFileState(const kestova::DiskSnapshot &seen);
    // Reads the changed file again; caret and view stay where the text allows.
    void Reload();
    // The file is gone: the status bar says so, and the text counts as
    // unsaved so that closing asks before it is lost. Save writes it again.
    void DeletedOnDisk();

    // Says that the file was deleted on disk, in the status bar.
    QLabel *DiskNote;
    // Says that the text is not coloured because a line is too long.
    QLabel *ColourNote;
    // "Modified", shown while the text has changes not saved.
    QLabel *ModifiedPanel;

signals:
    void fileStateNoted();

private:
    void noteWritten();
    void showModified();

    Prompts &m_prompts;
    // Every output window it started, overlapping compiles too: it must not
    // close while any of them refuses to.
    QList<QPointer<TOutputWindow>> m_outputs;
    // One of each kind, the most recently started first.
    QList<QPointer<TOutputWindow>> m_latest;
};
