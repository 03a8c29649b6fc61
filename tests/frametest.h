#pragma once
// Shared by the window tests that drive the whole frame: a main window over
// a folder of the test's own, with scripted prompts.
#include "app/ui/Main.h"
#include "editor/ui/DocumentWindow.h"
#include "editor/ui/RichEdit.h"
#include "uitest.h"

#include <memory>

class FrameTest : public QObject {
protected:
    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;

    // A fresh folder, prompts and frame, shown and started; `active` also
    // makes it the active window, so that keys reach its shortcuts.
    void startFrame(bool active = false)
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
        startFrameAgain({"kestova"});
        if (active) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    }
    // Another frame over the same folder, as at the next start.
    void startFrameAgain(const QStringList &arguments)
    {
        form = std::make_unique<TMainForm>(*prompts, arguments);
        showAndStart(*form);
    }
    // Nothing left to ask about: changes dropped, programs still running stopped.
    void endFrame()
    {
        for (TDocumentWindow *d : form->Documents())
            d->RichEdit1->SetModified(false);
        prompts->yesNoAnswers = {true, true, true};
        form->close();
        form.reset();
        dir.reset();
    }
};
