#include "build/ui/compunit.h"

#include "diagnostics/ui/DiagnosticList.h"
#include "base/ui/Prompts.h"
#include "compiler/resident.h"
#include "compiler/ui/CompilerHelper.h"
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
    TCompilerHelper *helper = TCompilerHelper::Shared();
    if (helper && helper->ReadyFor(argv.front(), workingDirectory) &&
        kestova::helperRunsExactly({argv.begin() + 1, argv.end()})) {
        form->startInHelper(*helper, argv, workingDirectory, std::move(afterCompile));
    } else {
        form->startProgram(argv, workingDirectory, std::move(afterCompile));
        // The next compile finds it ready.
        if (helper)
            helper->Prepare(argv.front(), workingDirectory);
    }
    // Nothing the job or the helper hands over is handled before the main
    // thread returns to its event loop, so both counts are set in time.
    RunningReaders += 2;
    form->m_readersRunning = 2;
    return form.release();
}

void TCompOutForm::startProgram(const std::vector<std::string> &argv, const std::string &workingDirectory,
                                std::function<void(bool)> afterCompile)
{
    // After a helper showed some output, what the program finds in the
    // rest is found here, on the main thread.
    const bool parseHere = m_readMessages && (m_skip[0] > 0 || m_skip[1] > 0);
    QPointer<TCompOutForm> window(this);
    TJobLink::Callbacks callbacks{
        [window, parseHere](kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &found) {
            if (!window)
                return;
            long long &skip = window->m_skip[stream == kestova::Stream::Error];
            const auto left = static_cast<std::size_t>(std::min<long long>(skip, bytes.size()));
            skip -= static_cast<long long>(left);
            bytes.remove_prefix(left);
            if (bytes.empty())
                return;
            if (parseHere) {
                kestova::ParsedPiece mine = window->m_parser->take(bytes);
                window->output(stream, bytes, mine);
            } else {
                window->output(stream, bytes, found);
            }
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
        m_link = TJobLink::Start(argv, options, std::move(callbacks),
                                 m_readMessages && !parseHere ? m_parser : nullptr);
    } catch (const kestova::EPipeFailure &e) {
        m_prompts.message(QString::fromUtf8(e.what()));
        throw kestova::KvError("");
    }
}

void TCompOutForm::startInHelper(TCompilerHelper &helper, const std::vector<std::string> &argv,
                                 const std::string &workingDirectory, std::function<void(bool)> afterCompile)
{
    QPointer<TCompOutForm> window(this);
    // The end of a compile in the helper, as the program's job would end it:
    // both streams, then the verdict, then whoever waits for it.
    const auto finish = [window, afterCompile](bool succeeded) {
        for (int stream = 0; stream < 2; ++stream) {
            --RunningReaders;
            if (window)
                window->ReaderDone();
        }
        if (afterCompile)
            afterCompile(succeeded && (!window || window->m_parser->errors() == 0));
    };
    const auto reply = [window, finish, argv, workingDirectory, afterCompile](const kestova::Frame &frame) {
        if (frame.name == "out" || frame.name == "err") {
            if (!window)
                return;
            const std::string &bytes = frame.field(1);
            kestova::ParsedPiece found = window->m_readMessages ? window->m_parser->take(bytes) : kestova::ParsedPiece();
            window->output(frame.name == "out" ? kestova::Stream::Output : kestova::Stream::Error, bytes, found);
            return;
        }
        const bool stopped = window && window->m_stopAsked;
        if (window)
            window->m_helper = nullptr;
        if (frame.name == "done") {
            if (window)
                window->m_inHelper = true;
            finish(!stopped && frame.field(1) == "0");
            return;
        }
        // Stopped, by the user or with the workbench, it is over.
        if (frame.name == "cancelled" || (frame.name == "gone" && frame.field(1) == "stopped") || stopped ||
            !window) {
            finish(false);
            return;
        }
        // Refused, or the helper ended on the way: javac runs, and shows
        // only what the helper had not shown yet.
        window->m_skip[0] = window->m_shown[0];
        window->m_skip[1] = window->m_shown[1];
        try {
            window->startProgram(argv, workingDirectory, afterCompile);
        } catch (const kestova::KvError &e) {
            if (*e.what())
                window->m_prompts.message(QString::fromUtf8(e.what()));
            finish(false);
        }
    };
    m_helper = &helper;
    m_requestId = helper.Send(
        "compile",
        kestova::compileFields({argv.begin() + 1, argv.end()},
                               (std::filesystem::current_path() / workingDirectory).lexically_normal().string(),
                               kestova::environmentLocale()),
        reply);
}

bool TCompOutForm::Running() const
{
    return (m_link && m_link->Running()) || m_helper;
}

void TCompOutForm::Stop()
{
    m_stopAsked = true;
    if (m_helper)
        m_helper->Cancel(m_requestId);
    else if (Running())
        m_link->Stop();
}

void TCompOutForm::output(kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &found)
{
    m_compilerPrinted = true;
    m_shown[stream == kestova::Stream::Error] += static_cast<long long>(bytes.size());
    AppendOutput(bytes, found);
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
