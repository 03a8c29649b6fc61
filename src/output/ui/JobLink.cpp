#include "output/ui/JobLink.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDeadlineTimer>
#include <QSet>

namespace {
QSet<TJobLink *> liveLinks; // main thread only
} // namespace

TJobLink::TJobLink(Callbacks callbacks, std::shared_ptr<kestova::PieceParser> parser, std::size_t waiting)
    : m_callbacks(std::move(callbacks)), m_parser(std::move(parser)),
      m_relay(
          waiting,
          // On a job's thread: the link lives until the last event is delivered.
          [this] { QMetaObject::invokeMethod(this, &TJobLink::deliver, Qt::QueuedConnection); }, m_parser.get())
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
                          Callbacks callbacks, std::shared_ptr<kestova::PieceParser> parser,
                          std::size_t waiting)
{
    std::unique_ptr<TJobLink> link(new TJobLink(std::move(callbacks), std::move(parser), waiting));
    link->m_job = std::make_unique<kestova::ProcessJob>(argv, link->m_relay.handler(), options);
    return link.release(); // frees itself once the program has ended
}

void TJobLink::OutOfMemory()
{
    m_lostOutput = true;
    if (Running())
        m_job->stop();
}

void TJobLink::deliver()
{
    // Events keep their order: those that come while a callback's box runs
    // its own event loop wait until the callback has returned.
    if (m_delivering) {
        m_missed = true;
        return;
    }
    m_delivering = true;
    std::vector<kestova::JobEvent> events;
    try {
        events = m_relay.take();
    } catch (const std::bad_alloc &) {
        // All still waits; what was shown makes room for it, or the stop
        // ends the output.
        OutOfMemory();
        m_missed = true;
    }
    for (kestova::JobEvent &event : events) {
        switch (event.kind) {
        case kestova::JobEvent::Kind::Output:
            if (m_lostOutput)
                break;
            try {
                m_callbacks.output(event.stream, event.bytes, event.found);
            } catch (const std::bad_alloc &) {
                OutOfMemory();
            }
            break;
        case kestova::JobEvent::Kind::Finished:
            m_callbacks.finished(event.stream);
            break;
        case kestova::JobEvent::Kind::Ended:
            m_ended = true;
            event.status.outOfMemory = event.status.outOfMemory || m_lostOutput;
            m_callbacks.ended(event.status);
            // Deferred: the job's destructor joins the supervisor, which
            // may not have returned from its last call yet.
            deleteLater();
            break;
        }
    }
    m_delivering = false;
    if (std::exchange(m_missed, false))
        QMetaObject::invokeMethod(this, &TJobLink::deliver, Qt::QueuedConnection);
}
