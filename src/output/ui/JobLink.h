#pragma once
#include "output/outputrelay.h"
#include "output/processjob.h"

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
    // check themselves whether their window still lives. What arrives while
    // one of them runs an event loop of its own (a box) waits until it has
    // returned. When memory runs out on the way (output may throw
    // std::bad_alloc), the program is stopped, no more output comes, and
    // ended is told so (outOfMemory).
    struct Callbacks {
        // `found` holds what the link's parser found in the bytes, when it
        // has one; the callee may take it apart.
        std::function<void(kestova::Stream, std::string_view bytes, kestova::ParsedPiece &found)> output;
        std::function<void(kestova::Stream)> finished;
        std::function<void(const kestova::ExitStatus &)> ended;
    };

    ~TJobLink() override;

    // How much output may wait for the main thread: enough that the readers
    // read and parse ahead while it shows, little enough that showing what
    // waits never keeps the window from painting for long. A window that
    // shows a piece for less than a text control does may take more.
    static constexpr std::size_t waitingBytes = 256 * 1024;

    // Starts argv; throws as the job does, leaving nothing. With a parser,
    // the job's readers feed it every piece of output before handing it
    // over, so the main thread only shows what it found; the parser is
    // theirs until both streams have finished.
    static TJobLink *Start(const std::vector<std::string> &argv, const kestova::ProcessJob::Options &options,
                           Callbacks callbacks, std::shared_ptr<kestova::PieceParser> parser = {},
                           std::size_t waiting = waitingBytes);

    // Stops every program still running and waits, handling events, until
    // each has ended; SIGKILL follows SIGTERM within the kill delay, so this
    // takes at most a little longer than that. Main thread.
    static void StopAll();

    // Until `ended` has been called. Main thread.
    bool Running() const { return !m_ended; }
    pid_t Pid() const { return m_job->pid(); }
    void Stop() { m_job->stop(); }
    void WriteInput(std::string_view bytes) { m_job->writeInput(bytes); }
    void CloseInput() { m_job->closeInput(); }
    // What the program prints can no longer be kept: it is stopped, and
    // what it still prints is not shown.
    void OutOfMemory();

private:
    TJobLink(Callbacks callbacks, std::shared_ptr<kestova::PieceParser> parser, std::size_t waiting);
    // Hands what the job's threads told to the callbacks.
    void deliver();

    const Callbacks m_callbacks;                 // main thread only
    // Kept alive for the readers: written by them, through the relay, until
    // both streams have finished; then by the main thread.
    const std::shared_ptr<kestova::PieceParser> m_parser;
    kestova::OutputRelay m_relay;                // pushed to by the job's threads, taken from by the main thread
    // Written by the main thread before the job's threads start; goes
    // first, joining them while the relay and the parser still live.
    std::unique_ptr<kestova::ProcessJob> m_job;
    bool m_ended = false;                        // main thread only
    bool m_delivering = false;                   // main thread only
    bool m_missed = false;                       // main thread only: a delivery came while one ran
    bool m_lostOutput = false;                   // main thread only: memory ran out on the way
};
