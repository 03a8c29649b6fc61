#include "compunit.h"

#include "Childwin.h"
#include "Prompts.h"
#include "RichEdit.h"
#include "JobLink.h"

#include <memory>

int RunningReaders = 0;

TCompOutForm::TCompOutForm(Prompts &prompts, TMDIChild *owner) : m_prompts(prompts)
{
    setFont(RichEdit1->EditorFont());
    // The output of a compile is part of its editor window's business.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

TCompOutForm *TCompOutForm::Start(Prompts &prompts, TMDIChild *owner, const std::vector<std::string> &argv,
                                  const std::string &workingDirectory, std::function<void(bool)> afterCompile)
{
    std::unique_ptr<TCompOutForm> form(new TCompOutForm(prompts, owner));
    QPointer<TCompOutForm> window(form.get());
    TJobLink::Callbacks callbacks{
        [window](kestova::Stream, std::string_view bytes) {
            if (!window)
                return;
            window->m_compilerPrinted = true;
            window->RichEdit1->AppendBytes(bytes);
        },
        [window](kestova::Stream) {
            --RunningReaders;
            if (window)
                window->ReaderDone();
        },
        // Only after both streams, and so after the verdict's box.
        [afterCompile](const kestova::ExitStatus &status) {
            if (afterCompile)
                afterCompile(!status.signaled && !status.stopped && status.code == 0);
        },
    };
    try {
        kestova::ProcessJob::Options options;
        options.workingDirectory = workingDirectory;
        form->m_link = TJobLink::Start(argv, options, std::move(callbacks));
    } catch (const kestova::EPipeFailure &e) {
        prompts.message(QString::fromUtf8(e.what()));
        throw kestova::KvError("");
    }
    // Nothing the job hands over is handled before the main thread returns
    // to its event loop, so both counts are set in time.
    RunningReaders += 2;
    form->m_readersRunning = 2;
    if (owner)
        owner->CompileStarted(form.get());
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

void TCompOutForm::ReaderDone()
{
    if (--m_readersRunning > 0)
        return;
    // The box runs an event loop of its own, in which this window may go.
    QPointer<TCompOutForm> self(this);
    const QString done = SourceName + QStringLiteral(" done compiling.");
    if (!m_compilerPrinted) {
        m_prompts.message(done);
        if (self)
            CloseAgreed();
    } else {
        m_prompts.message(done + QStringLiteral("\n\nPossible errors!"));
        if (self)
            SetCaption(done + QStringLiteral("Possible errors!"));
    }
}
