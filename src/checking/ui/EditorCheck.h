#pragma once
#include "build/compilecommand.h"
#include "checking/checkrules.h"
#include "checking/checkschedule.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class TCompilerHelper;
class TCompOutForm;
class TMDIChild;

// Checks the Java text of an editor window while it is typed: a second
// after the last edit, and when the window opens, its text as it stands is
// compiled in memory by the compiler's helper, and its errors are marked in
// a lighter shade than a compile's and counted in the window's status bar.
// A compile of the file puts its marks in place of the check's. Main thread.
class TEditorCheck : public QObject {
    Q_OBJECT
public:
    // The compile of the editor's file as it would start now, from the Java
    // options; none when its caption names no Java source.
    using CompileOf = std::function<std::optional<kestova::CompileCommand>(const TMDIChild &)>;

    static constexpr int quietMs = 1000;

    // Checks `editor` through `helper`, on or off as `enabled` says.
    static TEditorCheck *Attach(TMDIChild *editor, TCompilerHelper *helper, CompileOf compileOf, bool enabled);
    // The check of an editor window, or none.
    static TEditorCheck *Of(const TMDIChild *editor);

    // CheckWhileTyping: off, the marks and the count go.
    void SetEnabled(bool enabled);
    // A compile of the file has started in `output`: its marks take the
    // place of the check's, and no check runs until its messages are in.
    void Compiling(TCompOutForm *output);

    // "Check: 2 errors", "Check: off for this file"; hidden while there is
    // nothing to say.
    QLabel *CheckPanel;

private:
    TEditorCheck(TMDIChild *editor, TCompilerHelper *helper, CompileOf compileOf);
    void edited();
    void checkNow();
    // A check has ended, with its result or (none) without one.
    void ended(kestova::CheckSchedule::Generation generation, const std::optional<kestova::CheckResult> &result);
    void show(const kestova::CheckResult &result);
    void clear();
    void say(const QString &text);

    TMDIChild *m_editor;
    QPointer<TCompilerHelper> m_helper;
    CompileOf m_compileOf;
    bool m_enabled = false;
    QTimer m_quiet;
    kestova::CheckSchedule m_schedule;
    std::string m_id; // the helper's request of the check under way
};
