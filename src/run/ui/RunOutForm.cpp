#include "run/ui/RunOutForm.h"

#include "diagnostics/ui/DiagnosticList.h"
#include "output/ui/JobLink.h"
#include "output/ui/OutputView.h"
#include "output/ui/PaintPacer.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "run/stacktrace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

TRunOutForm::TRunOutForm(Prompts &prompts, QMdiSubWindow *owner, const kestova::RunPlan &plan)
    : TOutputWindow(prompts, owner), ProgramName(QString::fromStdString(plan.className)), m_prompts(prompts),
      m_sourceDirectory(plan.workingDirectory), m_sourceRoots(plan.sourceRoots)
{
    // Output can run to many megabytes: a view that draws only the lines in
    // sight takes it at the speed of a copy, where a text control would lay
    // out every line it is given.
    OutputView1 = new TOutputView(widget());
    OutputView1->setObjectName(QStringLiteral("OutputView1"));
    OutputView1->SetEditorFont(RichEdit1->EditorFont());
    OutputView1->SetOutputLimit(plan.outputLimit);
    m_pacer = new TPaintPacer(OutputView1);
    ShowTextIn(*OutputView1);
    DroppedLabel = new QLabel(widget());
    DroppedLabel->setObjectName(QStringLiteral("DroppedLabel"));
    DroppedLabel->setContentsMargins(4, 2, 4, 2);
    DroppedLabel->hide();
    static_cast<QVBoxLayout *>(widget()->layout())->insertWidget(0, DroppedLabel);
    connect(OutputView1, &TOutputView::CaretMoved, this, [this] {
        const auto [line, column] = OutputView1->CaretLineColumn();
        ShowCaretPos(line, column);
    });
    Diagnostics = new TDiagnosticList(OutputView1);
    setFont(RichEdit1->EditorFont());
    SetCaption(QStringLiteral("Running ") + ProgramName + QStringLiteral(" ..."));
    createInputRow();
}

void TRunOutForm::createInputRow()
{
    auto *row = new QWidget(widget());
    row->setObjectName(QStringLiteral("InputPanel"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *label = new QLabel(QStringLiteral("&Input:"), row);
    InputEdit = new QLineEdit(row);
    InputEdit->setObjectName(QStringLiteral("InputEdit"));
    InputEdit->setAccessibleName(QStringLiteral("Input"));
    InputEdit->setAccessibleDescription(
        QStringLiteral("Enter sends the line to the program; Ctrl+D ends the input"));
    label->setBuddy(InputEdit);
    EndInputBtn = new QPushButton(QStringLiteral("&End Input"), row);
    EndInputBtn->setObjectName(QStringLiteral("EndInputBtn"));
    EndInputBtn->setAccessibleName(QStringLiteral("End Input"));
    EndInputBtn->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(InputEdit, 1);
    layout->addWidget(EndInputBtn);
    // Under the text, above the status bar.
    static_cast<QVBoxLayout *>(widget()->layout())->insertWidget(1, row);

    connect(InputEdit, &QLineEdit::returnPressed, this, &TRunOutForm::SendInput);
    connect(EndInputBtn, &QPushButton::clicked, this, &TRunOutForm::EndInput);
    // Ctrl+D ends the input as it does on a terminal.
    auto *endKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    endKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(endKey, &QShortcut::activated, this, &TRunOutForm::EndInput);
}

TRunOutForm *TRunOutForm::Start(Prompts &prompts, QMdiSubWindow *owner, const kestova::RunPlan &plan)
{
    // The program starts before its window is made, so that its start-up
    // and the window's overlap. Nothing it prints is handed over before the
    // main thread returns to its event loop, by when the window is there.
    QElapsedTimer clock;
    clock.start();
    const auto window = std::make_shared<QPointer<TRunOutForm>>();
    TJobLink::Callbacks callbacks{
        [window](kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &) {
            if (*window)
                (*window)->Output(stream, bytes);
        },
        [](kestova::Stream) {},
        [window](const kestova::ExitStatus &status) {
            if (*window)
                (*window)->Ended(status);
        },
    };
    kestova::ProcessJob::Options options;
    options.workingDirectory = plan.workingDirectory;
    options.withInput = true;
    // A run is over when its program is, whatever it left behind.
    options.endsWithProgram = true;
    TJobLink *link = nullptr;
    try {
        // The view takes a piece for a copy and a count of its lines, so
        // more may wait than for a text control: a flood then comes in
        // fewer, bigger turns.
        link = TJobLink::Start(plan.argv, options, std::move(callbacks), {}, 4 * TJobLink::waitingBytes);
    } catch (const kestova::KvError &) {
        throw kestova::KvError("Cannot start " + plan.argv.front());
    }
    auto *form = new TRunOutForm(prompts, owner, plan);
    *window = form;
    form->m_link = link;
    form->m_clock = clock;
    return form;
}

const kestova::OutputText &TRunOutForm::Text() const
{
    return OutputView1->Text();
}

bool TRunOutForm::Running() const
{
    return m_link && m_link->Running();
}

void TRunOutForm::Stop()
{
    if (!Running())
        return;
    m_stopAsked = true;
    m_link->Stop();
}

bool TRunOutForm::CloseQuery()
{
    if (!Running() || m_stopAsked)
        return true;
    if (!m_prompts.ask(ProgramName + QStringLiteral(" is still running.  Stop it?")))
        return false;
    Stop();
    return true;
}

void TRunOutForm::Output(kestova::Stream stream, std::string_view bytes)
{
    const std::size_t start = Text().endOffset();
    m_pacer->Hold();
    OutputView1->Append(bytes, stream == kestova::Stream::Error);
    ShowDropped();
    // From the first line kept, should the piece itself have pushed out
    // where it began.
    FindTraces(stream, std::max(start, Text().firstOffset()));
}

void TRunOutForm::ShowDropped()
{
    if (Text().firstOffset() == 0)
        return;
    const QString said = QString::fromStdString(kestova::droppedOutputText(Text().firstLine()));
    Diagnostics->DropAbove(static_cast<long>(Text().firstLine()));
    if (DroppedLabel->text() == said)
        return;
    DroppedLabel->setText(said);
    DroppedLabel->setAccessibleName(said);
    DroppedLabel->show();
}

void TRunOutForm::FindTraces(kestova::Stream stream, std::size_t start)
{
    const int s = stream == kestova::Stream::Output ? 0 : 1;
    const kestova::OutputText &text = Text();
    // The store has found the lines: each is read in place, from where the
    // piece began when that was inside a line.
    for (std::size_t n = text.lineAt(start); n < text.lineCount() && text.lineStart(n) < text.endOffset(); ++n) {
        const std::size_t skip = start > text.lineStart(n) ? start - text.lineStart(n) : 0;
        const std::string_view whole = text.line(n);
        if (skip > whole.size())
            continue; // the piece began in this line's break
        const std::string_view line = whole.substr(skip);
        const auto shown = static_cast<long>(n);
        if (kestova::isTraceHeader(line)) {
            m_traceHead[s] = shown;
            m_messagesAtHead[s] = m_messagesAdded;
            m_traceHeadText[s] = std::string(line);
            continue;
        }
        const auto frame = kestova::parseStackFrame(line);
        if (!frame)
            continue;
        kestova::Diagnostic message;
        message.file = kestova::findFrameSource(*frame, m_sourceDirectory, m_sourceRoots);
        if (message.file.empty())
            continue; // the JDK's own classes have no source here
        message.line = frame->line;
        // The trace's first line leads to its first frame with a source,
        // unless a message of the other stream came in between (messages
        // must be added in the order of their lines) or the line made way.
        const bool headed = m_traceHead[s] >= static_cast<long>(text.firstLine()) && m_messagesAtHead[s] == m_messagesAdded;
        ++m_messagesAdded;
        if (headed) {
            message.message = m_traceHeadText[s];
            Diagnostics->Add(std::move(message), m_traceHead[s]);
            Diagnostics->AddLine(shown);
        } else {
            message.message = std::string(line.substr(std::min(line.find_first_not_of(" \t"), line.size())));
            Diagnostics->Add(std::move(message), shown);
        }
        m_traceHead[s] = -1;
    }
}

void TRunOutForm::Ended(const kestova::ExitStatus &status)
{
    m_pacer->Release();
    const std::string name = ProgramName.toStdString();
    SetCaption(QString::fromStdString(kestova::runEndText(name, status)));
    SetPanelText(1, QString::fromStdString(
                        kestova::runEndStatus(name, status, std::chrono::nanoseconds(m_clock.nsecsElapsed()))));
    InputEdit->setEnabled(false);
    EndInputBtn->setEnabled(false);
    emit RunEnded();
    if (status.outOfMemory)
        m_prompts.error(QStringLiteral("There is not enough memory for the output of ") + ProgramName +
                        QStringLiteral(": it was stopped."));
}

void TRunOutForm::SendInput()
{
    if (!Running())
        return;
    const QByteArray line = InputEdit->text().toUtf8() + '\n';
    InputEdit->clear();
    // Shown as a terminal echoes it, so the text reads as the exchange went.
    try {
        const std::size_t at = Text().endOffset();
        OutputView1->Append(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        ShowDropped();
        m_echoes.emplace_back(at, at + static_cast<std::size_t>(line.size()));
        m_typed.append(line.constData(), static_cast<std::size_t>(line.size()));
    } catch (const std::bad_alloc &) {
        m_link->OutOfMemory();
        return;
    }
    m_link->WriteInput(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

void TRunOutForm::EndInput()
{
    if (Running())
        m_link->CloseInput();
    InputEdit->setEnabled(false);
    EndInputBtn->setEnabled(false);
}
