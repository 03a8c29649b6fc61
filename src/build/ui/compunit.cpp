#include "build/ui/compunit.h"

#include "diagnostics/ui/DiagnosticList.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "output/ui/JobLink.h"
#include "output/ui/PaintPacer.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <filesystem>
#include <memory>

int RunningReaders = 0;
bool TCompOutForm::ReadMessages = true;

TCompOutForm::TCompOutForm(Prompts &prompts, QMdiSubWindow *owner)
    : TOutputWindow(prompts, owner), m_prompts(prompts)
{
    Diagnostics = new TDiagnosticList(RichEdit1);
    m_pacer = new TPaintPacer(RichEdit1);
    setFont(RichEdit1->EditorFont());
    // Compiler output is read, not edited by line.
    RichEdit1->SetLineNumbers(false);
    CommandPanel = new QLabel(StatusBar1);
    CommandPanel->setObjectName(QStringLiteral("CommandPanel"));
    CommandPanel->setAccessibleName(QStringLiteral("Command line"));
    CommandPanel->setFrameShape(QFrame::Panel);
    CommandPanel->setFrameShadow(QFrame::Sunken);
    // A long command line is cut at the window's edge, not widening it; the
    // tool tip and Copy have it whole.
    CommandPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CommandPanel->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QStringLiteral("&Copy Command Line"), CommandPanel);
    copy->setObjectName(QStringLiteral("CopyCommandLineItem"));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(CommandPanel->toolTip()); });
    CommandPanel->addAction(copy);
    StatusBar1->addWidget(CommandPanel, 1);
}

void TCompOutForm::SetCommandLine(const QString &line)
{
    CommandPanel->setText(line);
    CommandPanel->setToolTip(line);
    CommandPanel->setAccessibleDescription(line);
}

void TCompOutForm::AddNote(std::string_view line)
{
    RichEdit1->AppendBytes(std::string(line) + "\n");
    m_noted = true;
}

TCompOutForm *TCompOutForm::Start(Prompts &prompts, QMdiSubWindow *owner, const std::vector<std::string> &argv,
                                  const std::string &workingDirectory, std::function<void(bool)> afterCompile)
{
    std::unique_ptr<TCompOutForm> form(new TCompOutForm(prompts, owner));
    // javac names files as it was given them, or relative to where it runs.
    form->m_parser = std::make_shared<kestova::JavacOutputParser>(
        (std::filesystem::current_path() / workingDirectory).lexically_normal().string());
    QPointer<TCompOutForm> window(form.get());
    TJobLink::Callbacks callbacks{
        [window](kestova::Stream, std::string_view bytes, kestova::ParsedPiece &found) {
            if (!window)
                return;
            window->m_compilerPrinted = true;
            window->AppendOutput(bytes, found);
        },
        [window](kestova::Stream) {
            --RunningReaders;
            if (window)
                window->ReaderDone();
        },
        // Only after both streams, and so after the verdict's box.
        // A window already gone closed itself: the compiler printed nothing.
        [afterCompile, window](const kestova::ExitStatus &status) {
            if (afterCompile)
                afterCompile(!status.signaled && !status.stopped && status.code == 0 &&
                             (!window || window->m_parser->errors() == 0));
        },
    };
    try {
        kestova::ProcessJob::Options options;
        options.workingDirectory = workingDirectory;
        form->m_link = TJobLink::Start(argv, options, std::move(callbacks),
                                       form->m_readMessages ? form->m_parser : nullptr);
    } catch (const kestova::EPipeFailure &e) {
        prompts.message(QString::fromUtf8(e.what()));
        throw kestova::KvError("");
    }
    // Nothing the job hands over is handled before the main thread returns
    // to its event loop, so both counts are set in time.
    RunningReaders += 2;
    form->m_readersRunning = 2;
    return form.release();
}

bool TCompOutForm::Running() const
{
    return m_link && m_link->Running();
}

void TCompOutForm::Stop()
{
    if (Running())
        m_link->Stop();
}

bool TCompOutForm::CloseQuery()
{
    return !ReadersRunning();
}

void TCompOutForm::AppendOutput(std::string_view bytes, kestova::ParsedPiece &found)
{
    // Where the output's first byte would sit, had nothing else been typed
    // in: lines are found from the end, so text typed above moves nothing.
    const long long streamStart = RichEdit1->Length() - m_fed;
    m_pacer->Hold();
    RichEdit1->AppendBytes(bytes);
    m_fed += static_cast<long long>(bytes.size());
    if (m_readMessages) {
        TakeFound(found, streamStart);
        Diagnostics->ColourShown();
    }
}

void TCompOutForm::TakeFound(kestova::ParsedPiece &found, long long streamStart)
{
    // The lines follow each other in the text: the first is looked up, the
    // others counted on from it.
    long firstLine = 0;
    if (found.hasLines())
        firstLine = RichEdit1->LineAt(streamStart + static_cast<long long>(found.firstEnd) - 1) -
                    static_cast<long>(found.firstNumber);
    Diagnostics->Take(found, firstLine);
}

void TCompOutForm::ReaderDone()
{
    if (--m_readersRunning > 0)
        return;
    m_pacer->Release();
    if (m_readMessages) {
        kestova::ParsedPiece last = m_parser->takeLast();
        TakeFound(last, RichEdit1->Length() - m_fed);
    }
    SetPanelText(1, QString::fromStdString(kestova::messageCountText(m_parser->errors(), m_parser->warnings())));
    // The box runs an event loop of its own, in which this window may go.
    QPointer<TCompOutForm> self(this);
    emit MessagesComplete();
    if (!self)
        return;
    const QString done = SourceName + QStringLiteral(" done compiling.");
    if (!m_compilerPrinted) {
        if (VerdictInBox)
            m_prompts.message(done);
        else
            emit QuietlyDone(done);
        if (!self)
            return;
        // The verdict is javac's alone; a line of ours above its output
        // keeps the window open for the user to read.
        if (m_noted) {
            SetCaption(done);
            return;
        }
        // The user goes on with the file compiled, not with whichever
        // window the area would pick.
        if (QMdiArea *area = mdiArea(); area && area->activeSubWindow() == this && Owner())
            area->setActiveSubWindow(Owner());
        CloseAgreed();
        return;
    }
    if (VerdictInBox)
        m_prompts.message(done + QStringLiteral("\n\nPossible errors!"));
    if (!self)
        return;
    SetCaption(done + QStringLiteral("Possible errors!"));
    if (!VerdictInBox)
        SetPanelText(2, QStringLiteral("Possible errors!"));
    Diagnostics->SelectFirst();
    // Whoever closed the box reads the messages next: Enter goes to the
    // first one, Down to the lines after it.
    if (VerdictInBox) {
        if (QMdiArea *area = mdiArea())
            area->setActiveSubWindow(this);
        RichEdit1->setFocus();
    }
}
