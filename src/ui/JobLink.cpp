#include "JobLink.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDeadlineTimer>
#include <QSet>

namespace {
QSet<TJobLink *> liveLinks; // main thread only
}

TJobLink::TJobLink(Callbacks callbacks) : m_callbacks(std::move(callbacks))
{
    liveLinks.insert(this);
}

TJobLink::~TJobLink()
{
    liveLinks.remove(this);
}

void TJobLink::StopAll()
{
    for (TJobLink *link : std::as_const(liveLinks))
        if (link->Running())
            link->Stop();
    const auto anyRunning = [] {
        return std::any_of(liveLinks.cbegin(), liveLinks.cend(), [](const TJobLink *l) { return l->Running(); });
    };
    const QDeadlineTimer deadline(kestova::ProcessJob::killDelay + std::chrono::seconds(2));
    while (anyRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

TJobLink *TJobLink::Start(const std::vector<std::string> &argv, const kestova::ProcessJob::Options &options,
                          Callbacks callbacks)
{
    std::unique_ptr<TJobLink> link(new TJobLink(std::move(callbacks)));
    link->m_job = std::make_unique<kestova::ProcessJob>(argv, link->handler(), options);
    return link.release(); // frees itself once the program has ended
}

kestova::ProcessJob::Handler TJobLink::handler()
{
    // The blocking hand-over keeps a reader waiting until its text is in the
    // window, so a fast program waits in its writes and nothing piles up;
    // the bytes stay valid for as long as the reader waits.
    return {
        [this](kestova::Stream stream, std::string_view bytes) {
            QMetaObject::invokeMethod(this, [this, stream, bytes] { m_callbacks.output(stream, bytes); },
                                      Qt::BlockingQueuedConnection);
        },
        [this](kestova::Stream stream) {
            QMetaObject::invokeMethod(this, [this, stream] { m_callbacks.finished(stream); },
                                      Qt::BlockingQueuedConnection);
        },
        // Not blocking: the supervisor may end while `ended` shows a box.
        [this](const kestova::ExitStatus &status) {
            QMetaObject::invokeMethod(
                this,
                [this, status] {
                    m_ended = true;
                    m_callbacks.ended(status);
                    // Deferred: the job's destructor joins the supervisor,
                    // which may not have returned from its last call yet.
                    deleteLater();
                },
                Qt::QueuedConnection);
        },
    };
}
