#include "output/outputrelay.h"

#include <utility>

namespace kestova {

OutputRelay::OutputRelay(std::size_t limit, std::function<void()> wake, PieceParser *parser)
    : m_limit(limit), m_wake(std::move(wake)), m_parser(parser)
{
}

ProcessJob::Handler OutputRelay::handler()
{
    return {
        [this](Stream stream, std::string_view bytes) { output(stream, bytes); },
        [this](Stream stream) { note([&] { m_finished[stream == Stream::Output ? 0 : 1] = true; }); },
        [this](const ExitStatus &status) { note([&] { m_ended = status; }); },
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
    bool first;
    {
        std::unique_lock lock(m_mutex);
        // Output waits for room; a piece larger than the limit still goes,
        // alone.
        const std::size_t size = event.bytes.size();
        m_room.wait(lock, [&] { return m_bytes == 0 || m_bytes + size <= m_limit; });
        m_waiting.push_back(std::move(event));
        m_bytes += size;
        first = m_waiting.size() == 1;
    }
    if (first)
        m_wake();
}

void OutputRelay::note(const std::function<void()> &change)
{
    bool first;
    {
        std::lock_guard lock(m_mutex);
        first = m_waiting.empty() && !m_finished[0] && !m_finished[1] && !m_ended;
        change();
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
        try {
            // Room for the events kept apart: a failure leaves all waiting.
            events.reserve(events.size() + 3);
        } catch (...) {
            events.swap(m_waiting);
            throw;
        }
        m_bytes = 0;
        for (const Stream stream : {Stream::Output, Stream::Error}) {
            if (std::exchange(m_finished[stream == Stream::Output ? 0 : 1], false)) {
                events.emplace_back().kind = JobEvent::Kind::Finished;
                events.back().stream = stream;
            }
        }
        if (m_ended) {
            events.emplace_back().kind = JobEvent::Kind::Ended;
            events.back().status = *std::exchange(m_ended, std::nullopt);
        }
    }
    m_room.notify_all();
    return events;
}

} // namespace kestova
