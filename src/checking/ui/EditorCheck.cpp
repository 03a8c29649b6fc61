/*
 * Ties an editor's edits, loads, renames and compiles to checks made by the compiler helper, and
 * shows what comes back. An edit cancels the check under way and restarts the quiet timer; when
 * that fires, or at once for a new text or name, checkNow takes a generation from m_schedule and
 * sends a request. The reply goes to ended, which shows it only if the schedule still accepts that
 * generation. m_id is kept for cancelling the request.
 */
#include "checking/ui/EditorCheck.h"

#include "build/ui/compunit.h"
#include "compiler/ui/CompilerHelper.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/EditorMarks.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/RichEdit.h"
#include "files/ui/FileName.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <cstdlib>
#include <memory>

TEditorCheck *TEditorCheck::Attach(TMDIChild *editor, TCompilerHelper *helper, CompileOf compileOf, bool enabled)
{
    auto *check = new TEditorCheck(editor, helper, std::move(compileOf));
    // m_enabled starts out false, so this call is what runs the first check. The check is the
    // editor's child and is destroyed with it.
    check->SetEnabled(enabled);
    return check;
}

TEditorCheck *TEditorCheck::Of(const TMDIChild *editor)
{
    return editor ? editor->findChild<TEditorCheck *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TEditorCheck::TEditorCheck(TMDIChild *editor, TCompilerHelper *helper, CompileOf compileOf)
    : QObject(editor), m_editor(editor), m_helper(helper), m_compileOf(std::move(compileOf))
{
    CheckPanel = new QLabel(editor->StatusBar1);
    CheckPanel->setObjectName(QStringLiteral("CheckPanel"));
    editor->StatusBar1->addPermanentWidget(CheckPanel);
    CheckPanel->hide();
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &TEditorCheck::checkNow);
    TRichEdit *edit = editor->RichEdit1;
    // The notices before a change are the cheap ones: those after it come
    // only while a screen reader listens.
    edit->NoticeChangesAhead();
    connect(edit, &TRichEdit::SCN_MODIFIED, this, [this](int, int type) {
        if (!(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
            return;
        edited();
        // Starting a running timer begins its interval again, so steady typing puts the check off
        // until quietMs have passed without an edit.
        m_quiet.start();
    });
    // Another text (a load, a reload) or another name: checked at once, as
    // a window that opens.
    const auto anew = [this] {
        // The new generation has to come first: after a mere rename the text may already count as
        // checked, and Due would give nothing.
        edited();
        checkNow();
    };
    connect(edit, &TRichEdit::DocumentReplaced, this, anew);
    connect(edit, &TRichEdit::LoadFinished, this, anew);
    connect(editor, &QWidget::windowTitleChanged, this, anew);
}

void TEditorCheck::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        checkNow();
        return;
    }
    m_quiet.stop();
    // Treated as an edit, so that a late reply is refused and switching on again finds a
    // generation not yet checked.
    edited();
    clear();
}

void TEditorCheck::Compiling(TCompOutForm *output)
{
    if (m_schedule.CompileStarted() && m_helper)
        m_helper->Cancel(m_id);
    clear();
    // Both signals below lead to the same end, and the shared flag lets it count once. Otherwise
    // the window's destruction, after its messages were complete, would also count off another
    // compile still running. The destroyed signal covers a window that goes before its messages
    // are complete.
    auto ended = std::make_shared<bool>(false);
    const auto end = [this, ended] {
        if (std::exchange(*ended, true))
            return;
        if (m_schedule.CompileEnded())
            checkNow();
    };
    connect(output, &TCompOutForm::MessagesComplete, this, end);
    connect(output, &QObject::destroyed, this, end);
}

void TEditorCheck::edited()
{
    // The check under way is of the text before: not worth finishing.
    if (m_schedule.Edited() && m_helper)
        m_helper->Cancel(m_id);
}

void TEditorCheck::checkNow()
{
    // A check started by something other than the timer also stands in for the one the timer was
    // about to start.
    m_quiet.stop();
    // Nothing is lost by leaving during a load, since LoadFinished calls this again.
    if (!m_enabled || m_editor->RichEdit1->Loading())
        return;
    const std::optional<kestova::CompileCommand> compile = m_compileOf(*m_editor);
    if (!compile) {
        clear();
        return;
    }
    const std::string_view text = m_editor->RichEdit1->Bytes();
    // The limit itself is already too much: 4194304 bytes are not checked, 4194303 are.
    if (text.size() >= kestova::checkedBytesLimit) {
        clear();
        say(QString::fromUtf8(kestova::checkOffText.data(), static_cast<qsizetype>(kestova::checkOffText.size())));
        return;
    }
    if (!m_helper)
        return;
    // Asked only after every test that may give up, because Due marks the generation as running
    // and without a request no reply would end it.
    const auto generation = m_schedule.Due();
    if (!generation)
        return;
    const std::string caption = fileNameBytes(m_editor->Caption());
    const std::string current = QDir::currentPath().toStdString();
    kestova::CheckRequest request =
        kestova::checkRequest(*compile, current, caption, std::string(text), std::getenv("CLASSPATH"));
    // Started where a compile of the file would want it, unless one runs:
    // any serves a check, whose names are all absolute.
    m_helper->Prepare(compile->argv.front(), compile->workingDirectory, TCompilerHelper::Where::Anywhere);
    // Only the text is moved out; the reply handler still needs the request's file and options for
    // checkResult.
    std::vector<std::string> fields{request.file, request.encoding, std::move(request.text)};
    fields.insert(fields.end(), request.options.begin(), request.options.end());
    // What javac printed, gathered for this request alone.
    auto printed = std::make_shared<std::string>();
    // The reply may come after the editor window has gone, so the handler holds a guarded pointer
    // instead of this.
    QPointer<TEditorCheck> self(this);
    const auto replied = [self, generation = *generation, request = std::move(request),
                          printed](const kestova::Frame &frame) {
        // Output is gathered piece by piece until another frame comes. "done" has the whole of it
        // parsed; a frame of another name ends the check without a result.
        if (frame.name == "out") {
            *printed += frame.field(1);
            return;
        }
        if (self)
            self->ended(generation, frame.name == "done" ? std::optional(kestova::checkResult(*printed, request))
                                                         : std::nullopt);
    };
    m_id = m_helper->Send("check", std::move(fields), replied);
}

void TEditorCheck::ended(kestova::CheckSchedule::Generation generation,
                         const std::optional<kestova::CheckResult> &result)
{
    // A refused result must not touch the marks or the panel, which may by now belong to a newer
    // state of the text.
    if (!m_schedule.Ended(generation))
        return;
    if (result)
        show(*result);
    else
        clear(); // the helper could not check: nothing to say about the text
}

void TEditorCheck::show(const kestova::CheckResult &result)
{
    auto messages = std::make_shared<kestova::MessageStore>();
    std::vector<TEditorMarks::Chosen> chosen;
    for (const kestova::Diagnostic &message : result.marks) {
        // The store's size before the message is added is the index it will have: 0 for the first.
        chosen.push_back({messages->size(), message.line});
        messages->push_back(message);
    }
    TEditorMarks::For(m_editor->RichEdit1, TEditorMarks::Kind::Check)->Set(messages, std::move(chosen), nullptr);
    say(QString::fromStdString(kestova::checkStatusText(result.errors)));
}

void TEditorCheck::clear()
{
    if (TEditorMarks *marks = TEditorMarks::Of(m_editor->RichEdit1, TEditorMarks::Kind::Check))
        marks->Clear();
    say(QString());
}

void TEditorCheck::say(const QString &text)
{
    CheckPanel->setText(text);
    // What a screen reader reads is what the panel says.
    CheckPanel->setAccessibleName(text);
    CheckPanel->setVisible(!text.isEmpty());
}
