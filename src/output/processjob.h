#pragma once
#include "base/errors.h"
#include "output/process.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace kestova {

// A pipe for the program's output could not be made. The message names the
// stream: "Error Creating output pipe" or "Error Creating error pipe".
class EPipeFailure : public KvError {
public:
    using KvError::KvError;
};

enum class Stream { Output, Error };

// How a program ended.
struct ExitStatus {
    bool signaled = false; // ended by a signal rather than by exiting
    int code = 0;          // the exit code, or the signal's number when signaled
    bool stopped = false;  // stop() was asked for before the program ended
};

// One program started by us (a compile or a run): its standard output and
// standard error on two pipes, each read on a thread of its own, and a
// supervising thread that feeds its standard input, stops it on request and
// collects its exit status. Owns the pipes, the threads and the child. The
// child leads a process group of its own, so that stop() also reaches
// whatever it started.
class ProcessJob {
public:
    struct Handler {
        // Called on a reader thread with one or more whole lines, each ending
        // in its line break, except a last line without one at the end of the
        // stream; the bytes are exactly as the program wrote them, valid
        // until the call returns. The reader reads on only once it returns,
        // so a handler that waits while enough output waits to be shown
        // makes a fast program wait in its writes instead of piling output
        // up in memory.
        // A single line longer than maxLineBytes comes in pieces of at least
        // that size, so that a program that never ends a line cannot fill
        // memory.
        std::function<void(Stream, std::string_view)> output;
        // Called on the reader thread once per stream, after its last output,
        // when the stream has ended (every holder of its write end is gone,
        // or a read failed).
        std::function<void(Stream)> finished;
        // Called once on the supervising thread after both `finished` calls
        // have returned, once the program has ended and has been reaped. May
        // be left empty.
        // No function may throw: an exception leaving a thread of the job
        // ends the program.
        std::function<void(const ExitStatus &)> ended;
    };

    // How long stop() gives the program between SIGTERM and SIGKILL, unless
    // the job is given its own.
    static constexpr std::chrono::milliseconds killDelay{2000};

    struct Options {
        std::string workingDirectory; // empty keeps ours
        bool withInput = false;       // standard input is fed by writeInput(); else /dev/null
        std::chrono::milliseconds killAfter = killDelay;
    };

    static constexpr std::size_t maxLineBytes = std::size_t(16) << 20;

    // Starts argv[0] (looked up on PATH when it holds no '/') with argv as it
    // stands, then the readers and the supervisor. Throws EPipeFailure when a
    // pipe cannot be made and EkvExecFileGeneralFailure when the program
    // cannot be started; then no descriptor stays open, no thread runs and no
    // handler is called.
    ProcessJob(const std::vector<std::string> &argv, Handler handler, Options options);
    ProcessJob(const std::vector<std::string> &argv, Handler handler);

    // Joins the threads. Destroy the job once `ended` has returned (or, with
    // no `ended`, once both `finished` calls have returned and the program
    // has ended). Destroyed earlier, it blocks until the program and both
    // streams have ended, which may take as long as the program runs;
    // destroyed on a thread that a handler call is waiting for, it never
    // returns.
    ~ProcessJob();

    ProcessJob(const ProcessJob &) = delete;
    ProcessJob &operator=(const ProcessJob &) = delete;

    pid_t pid() const { return m_pid; }

    // Queues bytes for the program's standard input; they are written as the
    // program reads, never blocking the caller. Dropped once the input is
    // closed or the program has ended. Any thread.
    void writeInput(std::string_view bytes);
    // Closes the program's standard input once what is queued has been
    // written, so that it reads an end of file. Any thread.
    void closeInput();
    // Sends SIGTERM to the program's process group, then SIGKILL once
    // the kill delay has passed and the program or its output still lives. Does
    // nothing once the program has ended and been reaped. Any thread.
    void stop();

private:
    enum class Gate { Closed, Open, Abandoned };
    void read(Stream stream, int fd);
    void supervise(int pidFd, int inputFd);
    // Signals the program's process group.
    void signalGroup(int signal) const;
    void wake();

    const Handler m_handler; // written by the owning thread before the threads start; they only call it
    pid_t m_pid = -1;        // written by the owning thread before the threads start
    const std::chrono::milliseconds m_killAfter; // written by the constructor only
    // Wakes the supervisor; both ends live as long as the job, so a late
    // wake never writes into a pipe that nobody reads.
    Fd m_wakeRead;  // written by the owning thread before the threads start
    Fd m_wakeWrite; // written by the owning thread before the threads start
    // Written by the owning thread: the threads do nothing until it opens,
    // so a start that fails half-way never reaches the handler.
    std::atomic<Gate> m_gate{Gate::Closed};

    std::mutex m_mutex;         // guards the members below
    std::string m_input;        // appended by writeInput's caller, drained by the supervisor
    bool m_inputClosing = false; // written by closeInput's caller
    bool m_stopAsked = false;    // written by stop's caller
    int m_streamsEnded = 0;      // written by the readers

    std::thread m_outputReader; // written and joined by the owning thread only
    std::thread m_errorReader;  // written and joined by the owning thread only
    std::thread m_supervisor;   // written and joined by the owning thread only
};

} // namespace kestova
