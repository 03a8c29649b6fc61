#pragma once
// A program started with its output read on threads of its own: what every
// compile and run is.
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
    // Output was lost for want of memory, and the program was stopped for it.
    bool outOfMemory = false;
};

// One program started by us (a compile or a run): its standard output and
// standard error on two pipes, each read on a thread of its own, and a
// supervising thread that feeds its standard input, stops it on request and
// collects its exit status. Owns the pipes, the threads and the child. The
// child leads a process group of its own, so that stop() also reaches
// whatever it started. The child ends when we do, however we end; at an
// orderly exit (exit() or a return from main) the groups of the programs
// still running are killed too.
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
        // a read failed, or the job gave up on it: see Options). When
        // `output` runs out of memory (std::bad_alloc), the stream ends there
        // and the program is stopped.
        std::function<void(Stream)> finished;
        // Called once on the supervising thread after both `finished` calls
        // have returned, once the program has ended and has been reaped. May
        // be left empty.
        // Apart from std::bad_alloc from `output`, no function may throw: an
        // exception leaving a thread of the job ends the program.
        std::function<void(const ExitStatus &)> ended;
    };

    // How long stop() gives the program between SIGTERM and SIGKILL, unless
    // the job is given its own.
    static constexpr std::chrono::milliseconds killDelay{2000};

    struct Options {
        std::string workingDirectory; // empty keeps ours
        bool withInput = false;       // standard input is fed by writeInput(); else /dev/null
        std::chrono::milliseconds killAfter = killDelay;
        // The job ends with its program: once the program has ended and its
        // output has been quiet for quietDelay, or at once at a stop, though
        // something it left behind (a child in a session of its own) still
        // holds the output open; a stopped program's group is then killed.
        // For a run. Otherwise, as for a compile, the job ends when its
        // output does, or once the program was killed after a stop.
        bool endsWithProgram = false;
    };

    static constexpr std::size_t maxLineBytes = std::size_t(16) << 20;
    // How long the output of a program that has ended must be quiet before a
    // job that ends with its program gives up on it: long enough for what a
    // child prints as its parent ends, short enough to read as at once.
    static constexpr std::chrono::milliseconds quietDelay{200};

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
    using Clock = std::chrono::steady_clock;
    void read(Stream stream, int fd);
    // Reads until the stream ends or the job gives up on it; false when
    // memory ran out.
    bool readAll(Stream stream, int fd);
    void supervise(int pidFd, int inputFd);
    // How long both streams have been quiet since `since`: no bytes waiting
    // in their pipes, none being handed over. The supervisor.
    Clock::duration quietFor(Clock::time_point since) const;
    // Makes the readers take what waits in their pipes and end.
    void giveUpOutput();
    // Signals the program's process group.
    void signalGroup(int signal) const;
    void wake();

    const Handler m_handler; // written by the owning thread before the threads start; they only call it
    const bool m_endsWithProgram; // written by the constructor only
    pid_t m_pid = -1;        // written by the owning thread before the threads start
    const std::chrono::milliseconds m_killAfter; // written by the constructor only
    // The read ends, open until both streams have ended: the readers read
    // them, the supervisor looks how much waits in them and closes them.
    Fd m_outputRead; // written by the owning thread before the threads start, closed by the supervisor
    Fd m_errorRead;  // written by the owning thread before the threads start, closed by the supervisor
    // Readable once the readers are to give up; both ends live as long as the job.
    Fd m_giveUpRead;  // written by the owning thread before the threads start
    Fd m_giveUpWrite; // written by the owning thread before the threads start
    // Per stream, when its reader last read or handed over, and whether it
    // is handing over now: written by the reader, read by the supervisor.
    std::atomic<Clock::rep> m_lastActive[2] = {0, 0};
    std::atomic<bool> m_handingOver[2] = {false, false};
    std::atomic<bool> m_lostOutput{false}; // written by a reader that ran out of memory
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
