#include "editor/ui/OutputWindow.h"

TOutputWindow::TOutputWindow(Prompts &prompts, QMdiSubWindow *owner) : TDocumentWindow(prompts), m_owner(owner)
{
    // The output of a program is part of its owner's business.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
}
