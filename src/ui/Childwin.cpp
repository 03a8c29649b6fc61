#include "Childwin.h"

#include "Command.h"
#include "Prompts.h"
#include "RichEdit.h"
#include "compunit.h"

TMDIChild::TMDIChild(Prompts &prompts, QWidget *parent) : TDocumentWindow(parent), m_prompts(prompts) {}

TMDIChild::~TMDIChild()
{
    // The output window of this document goes with it (its compile has ended:
    // the close check refuses while it runs).
    if (OutputForm)
        OutputForm->CloseAgreed();
}

void TMDIChild::Save()
{
    RichEdit1->SaveToFile(Caption());
    RichEdit1->SetModified(false);
}

void TMDIChild::SaveAs(const QString &fileName)
{
    RichEdit1->SaveToFile(fileName);
    SetCaption(fileName);
    RichEdit1->SetModified(false);
}

bool TMDIChild::CloseQuery()
{
    // Its output window must outlive the compile that writes to it.
    if (OutputForm && OutputForm->ReadersRunning())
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
    runCommand(m_prompts, [&] {
        Save();
        saved = true;
    });
    return saved;
}
