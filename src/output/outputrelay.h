#pragma once
// The relay that carries a job's output from its threads to the thread
// that shows it.
#include "diagnostics/pieceparser.h"
#include "output/processjob.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// One thing a job's threads tell the thread that shows its output.
struct JobEvent {
    enum class Kind { Output, Finished, Ended };
    Kind kind = Kind::Output;
    Stream stream = Stream::Output; // Output and Finished
    std::string bytes;              // Output: whole lines, as the job hands them over
    ParsedPiece found;              // Output: what the relay's parser found in them, when it has one
    ExitStatus status;              // Ended
};

// Carries a job's output from its threads to the one thread that shows it,
// so that the readers go on reading, and parsing, the next pieces while the
// last ones are shown. At most `limit` bytes of output wait at a time: a
// reader that would pass it waits until the pieces are taken, so a program
// that floods its output waits in its writes instead of filling memory.
// Events are taken in the order they happened; a stream's output comes
// before its Finished, and Ended comes last.
class OutputRelay {
public:
    // `wake` is called on the job's thread whenever events begin to wait
    // after a take(): the showing thread should then take() them. With a
    // parser, each piece of output is fed to it on the reader's thread,
    // pieces of both streams in the order they are taken; the parser belongs
    // to the readers until both streams have finished.
    OutputRelay(std::size_t limit, std::function<void()> wake, PieceParser *parser = nullptr);

    OutputRelay(const OutputRelay &) = delete;
    OutputRelay &operator=(const OutputRelay &) = delete;

    // The job's handler: it must not outlive the relay.
    ProcessJob::Handler handler();

    // Everything that waits, oldest first; frees its room. The showing
    // thread. Throws std::bad_alloc when memory runs out; then nothing is
    // taken.
    std::vector<JobEvent> take();

private:
    void output(Stream stream, std::string_view bytes);
    // Takes note that a stream has finished or the job has ended: never
    // fails for want of memory, which no thread of the job could survive.
    void note(const std::function<void()> &change);

    const std::size_t m_limit;          // written by the constructor only
    const std::function<void()> m_wake; // written by the constructor only
    // Written by the readers under m_readMutex, which also keeps pieces in
    // the order they were parsed.
    PieceParser *const m_parser;
    std::mutex m_readMutex;

    std::mutex m_mutex;             // guards the members below
    std::condition_variable m_room; // taking frees room for readers that wait
    std::vector<JobEvent> m_waiting; // appended by the readers, emptied by the showing thread
    std::size_t m_bytes = 0;         // output bytes in m_waiting: written by both, as m_waiting
    // Events after all of m_waiting, kept apart so that telling them needs
    // no memory: written by the job's threads, taken by the showing thread.
    bool m_finished[2] = {false, false};
    std::optional<ExitStatus> m_ended;
};

} // namespace kestova
