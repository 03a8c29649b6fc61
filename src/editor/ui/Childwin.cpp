#include "editor/ui/Childwin.h"

#include "base/ui/ExceptionGuard.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "base/errors.h"
#include "files/ui/FileName.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>

TMDIChild::TMDIChild(Prompts &prompts, QWidget *parent) : TDocumentWindow(prompts, parent), m_prompts(prompts)
{
    // The document is coloured by the name it goes by, also after Save As.
    connect(this, &QWidget::windowTitleChanged, RichEdit1, &TRichEdit::SetLanguageFor);
    DiskNote = new QLabel(StatusBar1);
    DiskNote->setObjectName(QStringLiteral("DiskNote"));
    StatusBar1->addWidget(DiskNote, 1);
    DiskNote->hide();
    ColourNote = new QLabel(QStringLiteral("Lines too long to colour"), StatusBar1);
    ColourNote->setObjectName(QStringLiteral("ColourNote"));
    StatusBar1->addWidget(ColourNote);
    ColourNote->hide();
    connect(RichEdit1, &TRichEdit::ColouringSet, this,
            [this] { ColourNote->setVisible(RichEdit1->PlainForLongLines()); });
    ModifiedPanel = new QLabel(QStringLiteral("Modified"), StatusBar1);
    ModifiedPanel->setObjectName(QStringLiteral("ModifiedPanel"));
    ModifiedPanel->setAccessibleName(QStringLiteral("Modified"));
    ModifiedPanel->setFrameShape(QFrame::Panel);
    ModifiedPanel->setFrameShadow(QFrame::Sunken);
    StatusBar1->addPermanentWidget(ModifiedPanel);
    ModifiedPanel->hide();
    connect(RichEdit1, &TRichEdit::modificationChanged, this, &TMDIChild::showModified);
}

void TMDIChild::showModified()
{
    ModifiedPanel->setVisible(RichEdit1->Modified());
}

TMDIChild::~TMDIChild()
{
    // The output windows of this document go with it (none refuses: the
    // close check asked them).
    for (const auto &output : m_latest)
        if (output)
            output->CloseAgreed();
}

void TMDIChild::RefuseWhileLoading() const
{
    if (RichEdit1->Loading())
        throw kestova::KvError(Caption().toStdString() + " is still being loaded.");
}

bool TMDIChild::Save()
{
    RefuseWhileLoading();
    // Another program's bytes would go without a word: the user says.
    if (OnDisk &&
        kestova::compareSnapshots(*OnDisk, kestova::takeSnapshot(fileNameBytes(Caption()))) ==
            kestova::DiskChange::Changed &&
        !m_prompts.askYesNo(Caption() + QStringLiteral(" was changed on disk by another program. Save over it?")))
        return false;
    RichEdit1->SaveToFile(Caption());
    RichEdit1->SetModified(false);
    noteWritten();
    return true;
}

void TMDIChild::SaveAs(const QString &fileName)
{
    RefuseWhileLoading();
    RichEdit1->SaveToFile(fileName);
    SetCaption(fileName);
    RichEdit1->SetModified(false);
    noteWritten();
}

void TMDIChild::noteWritten()
{
    // Our own save, seen as it now is on disk, is no outside change.
    NoteFileState(kestova::takeSnapshot(fileNameBytes(Caption())));
}

void TMDIChild::NoteFileState(const kestova::DiskSnapshot &seen)
{
    OnDisk = seen;
    DiskNote->hide();
    emit fileStateNoted();
}

void TMDIChild::Reload()
{
    const auto seen = kestova::takeSnapshot(fileNameBytes(Caption()));
    try {
        RichEdit1->ReloadKeepingPlace(Caption());
    } catch (...) {
        // Said once: the file as it stands is no news at the next check.
        NoteFileState(seen);
        throw;
    }
    NoteFileState(seen);
}

void TMDIChild::DeletedOnDisk()
{
    OnDisk = kestova::DiskSnapshot{};
    RichEdit1->SetModified(true);
    showModified();
    DiskNote->setText(QStringLiteral("Deleted on disk; Save writes it again"));
    DiskNote->show();
}

void TMDIChild::OutputStarted(TOutputWindow *output)
{
    m_outputs.removeAll(nullptr);
    m_outputs.append(output);
    m_latest.removeIf([output](const QPointer<TOutputWindow> &window) {
        return !window || window->metaObject() == output->metaObject();
    });
    m_latest.prepend(output);
}

QList<TOutputWindow *> TMDIChild::LatestOutputs() const
{
    QList<TOutputWindow *> outputs;
    for (const auto &output : m_latest)
        if (output)
            outputs.append(output);
    return outputs;
}

bool TMDIChild::CloseQuery()
{
    // Its output windows go with it, and each must outlive the program that
    // writes to it: not only the latest, since compiles may overlap. Those
    // that refuse without a word come first, so that no question is asked
    // in vain; then one still running may ask whether to stop it.
    for (const auto &output : m_outputs)
        if (output && output->Busy())
            return false;
    for (const auto &output : m_outputs)
        if (output && !output->CloseQuery())
            return false;
    if (!RichEdit1->Modified())
        return true;
    switch (m_prompts.confirm(Caption() + QStringLiteral(" has been modified.  Save changes?"))) {
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::No:
        return true;
    case Prompts::Answer::Yes:
        break;
    }
    bool saved = false;
    runCommand(m_prompts, [&] { saved = Save(); });
    return saved;
}
