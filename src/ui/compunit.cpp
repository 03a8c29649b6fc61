#include "compunit.h"

#include "Childwin.h"
#include "Prompts.h"
#include "RichEdit.h"
#include "compilejob.h"

#include <memory>

int RunningReaders = 0;

// One compile, living on the main thread. It owns the job and outlives the
// window when it must: readers may still hand text over after the window has
// gone (its editor window was destroyed, or the program is ending), and they
// must then reach this object, never the dead window.
class TCompileRun : public QObject {
public:
    // Starts the compile for `form`; throws as the job does, leaving nothing.
    static void Start(TCompOutForm *form, const std::vector<std::string> &argv, const std::string &workingDirectory)
    {
        std::unique_ptr<TCompileRun> run(new TCompileRun(form));
        run->m_job = std::make_unique<kestova::CompileJob>(argv, run->handler(), workingDirectory);
        // Nothing a reader hands over is handled before the main thread
        // returns to its event loop, so both counts are set in time.
        RunningReaders += 2;
        form->m_readersRunning = 2;
        run.release(); // frees itself once both streams have been handled
    }

private:
    explicit TCompileRun(TCompOutForm *form) : m_form(form) {}

    kestova::CompileJob::Handler handler()
    {
        // The blocking hand-over keeps a reader waiting until its text is in
        // the window, so a fast compiler waits in its writes and nothing
        // piles up; the bytes stay valid for as long as the reader waits.
        return {
            [this](kestova::Stream, std::string_view bytes) {
                QMetaObject::invokeMethod(this, [this, bytes] { AppendChunk(bytes); },
                                          Qt::BlockingQueuedConnection);
            },
            [this](kestova::Stream) {
                QMetaObject::invokeMethod(this, [this] { ReaderDone(); }, Qt::BlockingQueuedConnection);
            },
        };
    }

    void AppendChunk(std::string_view bytes)
    {
        if (m_form)
            m_form->RichEdit1->AppendBytes(bytes);
    }

    void ReaderDone()
    {
        --RunningReaders;
        if (m_form)
            m_form->ReaderDone();
        // Deferred: the job's destructor joins the readers, and the second
        // one is still inside this hand-over.
        if (++m_streamsEnded == 2)
            deleteLater();
    }

    std::unique_ptr<kestova::CompileJob> m_job; // written by the main thread before the readers start
    QPointer<TCompOutForm> m_form;               // main thread only
    int m_streamsEnded = 0;                      // main thread only
};

TCompOutForm::TCompOutForm(Prompts &prompts, TMDIChild *owner) : m_prompts(prompts)
{
    setFont(RichEdit1->EditorFont());
    // The output of a compile is part of its editor window's business.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

TCompOutForm *TCompOutForm::Start(Prompts &prompts, TMDIChild *owner, const std::vector<std::string> &argv,
                                  const std::string &workingDirectory)
{
    std::unique_ptr<TCompOutForm> form(new TCompOutForm(prompts, owner));
    try {
        TCompileRun::Start(form.get(), argv, workingDirectory);
    } catch (const kestova::EPipeFailure &e) {
        prompts.message(QString::fromUtf8(e.what()));
        throw kestova::KvError("");
    }
    return form.release();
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
    if (RichEdit1->LineCount() < 1) {
        m_prompts.message(done);
        if (self)
            CloseAgreed();
    } else {
        m_prompts.message(done + QStringLiteral("\n\nPossible errors!"));
        if (self)
            SetCaption(done + QStringLiteral("Possible errors!"));
    }
}
