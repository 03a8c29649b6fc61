#pragma once
#include "processjob.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One program started for an output window (a compile or a run), living on
// the main thread. It owns the job and outlives the window when it must: the
// job's threads may still hand text over after the window has gone (its
// editor window was destroyed, or the program is ending), and they must then
// reach this object, never the dead window. It frees itself once the
// program has ended.
class TJobLink : public QObject {
public:
    // All three run on the main thread, in this order: output and finished
    // for each stream (finished once per stream), then ended once. They must
    // check themselves whether their window still lives.
    struct Callbacks {
        std::function<void(kestova::Stream, std::string_view)> output;
        std::function<void(kestova::Stream)> finished;
        std::function<void(const kestova::ExitStatus &)> ended;
    };

    // Starts argv; throws as the job does, leaving nothing.
    ~TJobLink() override;

    static TJobLink *Start(const std::vector<std::string> &argv, const kestova::ProcessJob::Options &options,
                           Callbacks callbacks);

    // Stops every program still running and waits, handling events, until
    // each has ended; SIGKILL follows SIGTERM within the kill delay, so this
    // takes at most a little longer than that. Main thread.
    static void StopAll();

    // Until `ended` has been called. Main thread.
    bool Running() const { return !m_ended; }
    void Stop() { m_job->stop(); }
    void WriteInput(std::string_view bytes) { m_job->writeInput(bytes); }
    void CloseInput() { m_job->closeInput(); }

private:
    explicit TJobLink(Callbacks callbacks);
    kestova::ProcessJob::Handler handler();

    const Callbacks m_callbacks;                 // main thread only
    std::unique_ptr<kestova::ProcessJob> m_job; // written by the main thread before the job's threads start
    bool m_ended = false;                        // main thread only
};
