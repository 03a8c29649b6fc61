#pragma once
#include "editor/ui/DocumentWindow.h"

#include <QPointer>

// A window that shows what a program started for a document writes (a
// compile's, a run's). Its owner (the editor window, or any window) and the
// frame deal with it through these questions alone, whatever it shows.
class TOutputWindow : public TDocumentWindow {
    Q_OBJECT
public:
    // Whether its program has not ended yet; Stop ends it and all it started.
    virtual bool Running() const = 0;
    virtual void Stop() = 0;
    // Whether it refuses to close for now without asking: its owner must
    // then stay open too.
    virtual bool Busy() const = 0;

    // The window it belongs to, while that is there.
    QMdiSubWindow *Owner() const { return m_owner; }

protected:
    // The window is destroyed with `owner`, when one is given.
    TOutputWindow(Prompts &prompts, QMdiSubWindow *owner);

private:
    QPointer<QMdiSubWindow> m_owner;
};
