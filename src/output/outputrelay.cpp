#include "output/outputrelay.h"

#include <utility>

namespace kestova {

OutputRelay::OutputRelay(std::size_t limit, std::function<void()> wake, JavacOutputParser *parser)
    : m_limit(limit), m_wake(std::move(wake)), m_parser(parser)
{
}

ProcessJob::Handler OutputRelay::handler()
{
    return {
        [this](Stream stream, std::string_view bytes) { output(stream, bytes); },
        [this](Stream stream) {
            JobEvent event;
            event.kind = JobEvent::Kind::Finished;
            event.stream = stream;
            push(std::move(event));
        },
        [this](const ExitStatus &status) {
            JobEvent event;
            event.kind = JobEvent::Kind::Ended;
            event.status = status;
            push(std::move(event));
        },
    };
}

void OutputRelay::output(Stream stream, std::string_view bytes)
{
    JobEvent event;
    event.stream = stream;
    event.bytes.assign(bytes);
    std::lock_guard order(m_readMutex);
    if (m_parser)
        event.found = m_parser->take(bytes);
    push(std::move(event));
}

void OutputRelay::push(JobEvent event)
{
    bool first;
    {
        std::unique_lock lock(m_mutex);
        // Output waits for room; a piece larger than the limit still goes,
        // alone. The other events carry no bytes and never wait.
        const std::size_t size = event.bytes.size();
        m_room.wait(lock, [&] { return size == 0 || m_bytes == 0 || m_bytes + size <= m_limit; });
        m_bytes += size;
        first = m_waiting.empty();
        m_waiting.push_back(std::move(event));
    }
    if (first)
        m_wake();
}

std::vector<JobEvent> OutputRelay::take()
{
    std::vector<JobEvent> events;
    {
        std::lock_guard lock(m_mutex);
        events.swap(m_waiting);
        m_bytes = 0;
    }
    m_room.notify_all();
    return events;
}

} // namespace kestova
