#pragma once
#include "output/processjob.h"
#include "testcases/testfolder.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestova {

// What one run of a case gave.
struct CaseRun {
    bool started = false;   // false: stopped before its turn came, or it could not start
    std::string startError; // why it could not start; empty when it was only stopped
    std::string output;     // standard output, cut at the output limit
    std::string error;      // standard error, cut at the same limit
    ExitStatus status;
    std::chrono::milliseconds took{0}; // wall time from its start to its end
    bool timeLimit = false;   // it ran past the time limit and was ended
    bool outputLimit = false; // it printed past the output limit and was ended
    bool stopped = false;     // stop() ended it
};

// Runs one program once per input, each as its own process in a process
// group of its own, its input on standard input and then the end of file,
// standard output and standard error captured apart; as many at once as
// `parallel` allows, the next starting as soon as one ends. A case that
// runs past the time limit, or prints more than the output limit on its two
// streams together, is stopped: SIGTERM to its group, SIGKILL after the kill
// delay. One thread of its own schedules and watches the clocks; each
// program has the job's readers.
class CaseRunner {
public:
    struct Options {
        std::vector<std::string> argv;
        std::string workingDirectory; // empty keeps ours
        std::chrono::milliseconds timeLimit{5000};
        std::size_t outputLimit = caseFileLimit;
        std::size_t parallel = defaultParallel();
        std::chrono::milliseconds killDelay{1000};
    };

    // As many as there are cores, and at least two.
    static std::size_t defaultParallel();

    // Starts at once. `finished` is called on the runner's thread once for
    // each input, with its index, in the order the cases end (those never
    // started last, after a stop); then `allDone` once. Neither may throw.
    CaseRunner(Options options, std::vector<std::string> inputs,
               std::function<void(std::size_t index, CaseRun run)> finished, std::function<void()> allDone);
    // Stops whatever still runs and waits for it: at most the kill delay
    // and a little more.
    ~CaseRunner();
    CaseRunner(const CaseRunner &) = delete;
    CaseRunner &operator=(const CaseRunner &) = delete;

    // Stops the cases that run; the rest never start. Any thread.
    void stop();

private:
    struct Slot;
    void schedule();
    std::unique_ptr<Slot> start(std::size_t index);

    const Options m_options;                  // written by the constructor only
    const std::vector<std::string> m_inputs;  // written by the constructor only
    const std::function<void(std::size_t, CaseRun)> m_finished; // called by the runner's thread
    const std::function<void()> m_allDone;                      // called by the runner's thread

    std::mutex m_mutex;              // guards the members below
    std::condition_variable m_wake;  // one of them changed
    bool m_stopAsked = false;        // written by stop's caller
    bool m_overLimit = false;        // written by the jobs' readers
    std::vector<Slot *> m_ended;     // appended by the jobs' supervisors, emptied by the runner's thread

    std::thread m_thread; // started by the constructor, joined by the destructor
};

} // namespace kestova
