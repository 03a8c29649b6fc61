#pragma once
#include "errors.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestova {

// A pipe for the compiler's output could not be made. The message names the
// stream: "Error Creating output pipe" or "Error Creating error pipe".
class EPipeFailure : public KvError {
public:
    using KvError::KvError;
};

enum class Stream { Output, Error };

// One compile: starts the compiler with its standard output and standard
// error on two pipes and reads each on a thread of its own. Owns the pipes,
// both reader threads and the child; the child is reaped when it ends but
// never waited for.
class CompileJob {
public:
    struct Handler {
        // Called on a reader thread with one or more whole lines, each ending
        // in its line break, except a last line without one at the end of the
        // stream; the bytes are exactly as the compiler wrote them. Returns
        // only once the text is taken: the blocking hand-over makes a fast
        // compiler wait in its writes instead of piling output up in memory.
        // A single line longer than maxLineBytes comes in pieces of at least
        // that size, so that a compiler that never ends a line cannot fill
        // memory.
        std::function<void(Stream, std::string_view)> output;
        // Called on the reader thread once per stream, after its last output,
        // when the stream has ended (every holder of its write end is gone,
        // or a read failed).
        // Neither function may throw: an exception leaving a reader ends the
        // program.
        std::function<void(Stream)> finished;
    };

    static constexpr std::size_t maxLineBytes = std::size_t(16) << 20;

    // Starts argv[0] (looked up on PATH when it holds no '/') with argv as it
    // stands, in `workingDirectory` (ours when empty), then both readers. Throws EPipeFailure when a pipe cannot be
    // made and EkvExecFileGeneralFailure when the compiler cannot be started;
    // then no descriptor stays open, no thread runs and no handler is called.
    CompileJob(const std::vector<std::string> &argv, Handler handler, std::string workingDirectory = {});

    // Joins both readers. Destroy the job only after both `finished` calls
    // have returned. Destroyed earlier, it blocks until both streams have
    // ended and every handler call has returned, which may take as long as
    // the compiler runs; destroyed on a thread that a handler call is waiting
    // for (inside such a call, or while a reader hands text over to it), it
    // never returns.
    ~CompileJob();

    CompileJob(const CompileJob &) = delete;
    CompileJob &operator=(const CompileJob &) = delete;

private:
    enum class Gate { Closed, Open, Abandoned };
    void read(Stream stream, int fd);

    const Handler m_handler; // written by the owning thread before the readers start; readers only call it
    // Written by the owning thread: readers hand nothing over until it opens,
    // so a start that fails half-way never reaches the handler.
    std::atomic<Gate> m_gate{Gate::Closed};
    std::thread m_outputReader; // written and joined by the owning thread only
    std::thread m_errorReader;  // written and joined by the owning thread only
};

} // namespace kestova
