#include "testcases/caserunner.h"

#include <algorithm>
#include <atomic>

namespace kestova {

using Clock = std::chrono::steady_clock;

// One case while it runs. The runner's thread owns it; the job's readers
// write the output, its supervisor the end.
struct CaseRunner::Slot {
    std::size_t index = 0;
    CaseRun run;                      // output and error: written by the readers until the job has ended
    std::atomic<std::size_t> total{0}; // output bytes of both streams so far: the readers
    std::atomic<bool> overLimit{false}; // written by the readers
    Clock::time_point started;        // the runner's thread
    Clock::time_point deadline;       // the runner's thread
    Clock::time_point ended;          // written by the supervisor before it reports the end
    bool stopSent = false;            // the runner's thread
    std::unique_ptr<ProcessJob> job;  // the runner's thread; goes first, joining the job's threads
    ~Slot() { job.reset(); }
};

std::size_t CaseRunner::defaultParallel()
{
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

CaseRunner::CaseRunner(Options options, std::vector<std::string> inputs,
                       std::function<void(std::size_t, CaseRun)> finished, std::function<void()> allDone)
    : m_options(std::move(options)), m_inputs(std::move(inputs)), m_finished(std::move(finished)),
      m_allDone(std::move(allDone))
{
    m_thread = std::thread(&CaseRunner::schedule, this);
}

CaseRunner::~CaseRunner()
{
    stop();
    m_thread.join();
}

void CaseRunner::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopAsked = true;
    }
    m_wake.notify_one();
}

std::unique_ptr<CaseRunner::Slot> CaseRunner::start(std::size_t index)
{
    auto slot = std::make_unique<Slot>();
    slot->index = index;
    Slot *s = slot.get();
    ProcessJob::Handler handler;
    handler.output = [this, s](Stream stream, std::string_view bytes) {
        // Both readers take their share of the limit in one step each.
        const std::size_t before = s->total.fetch_add(bytes.size());
        const std::size_t room = m_options.outputLimit - std::min(before, m_options.outputLimit);
        (stream == Stream::Output ? s->run.output : s->run.error).append(bytes.substr(0, room));
        if (bytes.size() > room && !s->overLimit.exchange(true)) {
            {
                std::lock_guard lock(m_mutex);
                m_overLimit = true;
            }
            m_wake.notify_one();
        }
    };
    handler.finished = [](Stream) {};
    handler.ended = [this, s](const ExitStatus &status) {
        s->run.status = status;
        s->ended = Clock::now();
        {
            std::lock_guard lock(m_mutex);
            m_ended.push_back(s);
        }
        m_wake.notify_one();
    };
    ProcessJob::Options options;
    options.workingDirectory = m_options.workingDirectory;
    options.withInput = true;
    options.killAfter = m_options.killDelay;
    slot->started = Clock::now();
    slot->deadline = slot->started + m_options.timeLimit;
    try {
        slot->job = std::make_unique<ProcessJob>(m_options.argv, std::move(handler), options);
    } catch (const KvError &e) {
        CaseRun failed;
        failed.startError = e.what();
        m_finished(index, std::move(failed));
        return nullptr;
    }
    slot->run.started = true;
    slot->job->writeInput(m_inputs[index]);
    slot->job->closeInput();
    return slot;
}

void CaseRunner::schedule()
{
    std::vector<std::unique_ptr<Slot>> running;
    std::size_t next = 0;
    bool stopAsked = false;
    for (;;) {
        while (!stopAsked && next < m_inputs.size() && running.size() < m_options.parallel)
            if (auto slot = start(next++))
                running.push_back(std::move(slot));
        if (running.empty() && (stopAsked || next == m_inputs.size()))
            break;

        std::vector<Slot *> ended;
        {
            // The earliest clock still to watch: cases already being
            // stopped have had theirs.
            Clock::time_point wakeAt = Clock::time_point::max();
            for (const auto &slot : running)
                if (!slot->stopSent)
                    wakeAt = std::min(wakeAt, slot->deadline);
            std::unique_lock lock(m_mutex);
            m_wake.wait_until(lock, wakeAt, [&] {
                return !m_ended.empty() || m_overLimit || (m_stopAsked && !stopAsked);
            });
            ended.swap(m_ended);
            m_overLimit = false;
            stopAsked = m_stopAsked;
        }
        for (Slot *s : ended) {
            const auto it = std::find_if(running.begin(), running.end(), [s](const auto &p) { return p.get() == s; });
            std::unique_ptr<Slot> slot = std::move(*it);
            running.erase(it);
            slot->job.reset(); // joins its threads: the output is all there
            CaseRun run = std::move(slot->run);
            // One that printed too much and ended before it could be stopped.
            run.outputLimit = run.outputLimit || slot->overLimit.load();
            run.took = std::chrono::duration_cast<std::chrono::milliseconds>(slot->ended - slot->started);
            m_finished(slot->index, std::move(run));
        }
        const Clock::time_point now = Clock::now();
        for (const auto &slot : running) {
            if (slot->stopSent)
                continue;
            CaseRun &run = slot->run;
            run.outputLimit = slot->overLimit.load();
            run.timeLimit = !run.outputLimit && now >= slot->deadline;
            run.stopped = !run.outputLimit && !run.timeLimit && stopAsked;
            if (run.outputLimit || run.timeLimit || run.stopped) {
                slot->job->stop();
                slot->stopSent = true;
            }
        }
    }
    for (; next < m_inputs.size(); ++next)
        m_finished(next, CaseRun{});
    m_allDone();
}

} // namespace kestova
