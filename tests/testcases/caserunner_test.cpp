/*
 * Drives CaseRunner with a small helper program whose first argument picks its behaviour, and
 * checks what comes back for each input. The runner hands each ended case to one callback and
 * tells the end through another; Results supplies both, gathers the runs under its mutex and lets
 * the test thread wait for the end. Most tests go through runAll, which builds the runner and
 * returns the gathered runs; the stop test keeps the runner in hand to call stop() midway. Runs
 * come in the order they ended, so the index in each pair tells which input a run belongs to.
 */
#include "testcases/caserunner.h"

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;
using namespace std::chrono_literals;

namespace {

const std::string program = KESTOVA_STANDINS_DIR "/case_program";

// Every case's run in the order they ended, once the runner said it was done.
class Results {
public:
    // The callbacks keep a bare pointer to this object, so it must outlive the runner they are
    // given to.
    std::function<void(std::size_t, CaseRun)> finished()
    {
        return [this](std::size_t index, CaseRun run) {
            std::lock_guard lock(m_mutex);
            m_runs.emplace_back(index, std::move(run));
        };
    }
    std::function<void()> allDone()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            // Set under the mutex and tested by the predicate in wait(), so an end that comes
            // before wait() is called is still seen.
            m_done = true;
            m_changed.notify_all();
        };
    }
    std::vector<std::pair<std::size_t, CaseRun>> wait()
    {
        std::unique_lock lock(m_mutex);
        // EXPECT does not leave the function: after 60 s without the end the test is marked failed
        // and the runs so far are still returned.
        EXPECT_TRUE(m_changed.wait_for(lock, 60s, [this] { return m_done; }));
        return m_runs;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::vector<std::pair<std::size_t, CaseRun>> m_runs;
};

CaseRunner::Options options(std::string mode, std::size_t parallel = 4)
{
    CaseRunner::Options o;
    o.argv = {program, std::move(mode)};
    o.parallel = parallel;
    o.killDelay = 300ms;
    return o;
}

std::vector<std::pair<std::size_t, CaseRun>> runAll(CaseRunner::Options o, std::vector<std::string> inputs)
{
    // Declared before the runner and so destroyed after it, since the runner's callbacks point
    // into it.
    Results results;
    CaseRunner runner(std::move(o), std::move(inputs), results.finished(), results.allDone());
    return results.wait();
}

TEST(CaseRunner, InputThenEndOfFileAndStreamsApart)
{
    // A mebibyte is far more than a Linux pipe holds by default, so it cannot pass in one go; the
    // empty input must still bring an end of file.
    const auto runs = runAll(options("echo"), {"1 2\n3", std::string(1 << 20, 'x'), ""});
    ASSERT_EQ(runs.size(), 3u);
    std::vector<std::string> outputs(3);
    for (const auto &[index, run] : runs) {
        EXPECT_TRUE(run.started);
        EXPECT_EQ(run.status.code, 0);
        EXPECT_FALSE(run.timeLimit || run.outputLimit || run.stopped);
        outputs[index] = run.output;
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{"1 2\n3", std::string(1 << 20, 'x'), ""}));

    const auto failed = runAll(options("exit"), {"3\n"});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].second.output, "out\n");
    EXPECT_EQ(failed[0].second.error, "err\n");
    EXPECT_EQ(failed[0].second.status.code, 3);
}

// Each case ends as soon as it is done, and the next starts in its place:
// the short ones end first, and the order is told as it happened.
TEST(CaseRunner, ParallelRunsFinishOutOfOrder)
{
    const auto runs = runAll(options("sleep", 3), {"0.9\n", "0.1\n", "0.5\n"});
    std::vector<std::size_t> order;
    for (const auto &[index, run] : runs)
        order.push_back(index);
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0}));
    // runs[2] is the last to end, input 0 with its 0.9 s, and runs[0] is the 0.1 s one: its time
    // is its own, not that of the whole batch.
    EXPECT_EQ(runs[2].second.output, "slept 0.9\n");
    EXPECT_GE(runs[2].second.took, 900ms);
    EXPECT_LT(runs[0].second.took, 900ms);
}

TEST(CaseRunner, NoMoreAtOnceThanAllowed)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char name[] = "/tmp/caserunner_XXXXXX";
    const std::string noted = ::mkdtemp(name);
    CaseRunner::Options o = options("count", 3);
    o.argv.push_back(noted);
    const auto runs = runAll(o, std::vector<std::string>(9));
    fs::remove_all(noted);
    ASSERT_EQ(runs.size(), 9u);
    // The greatest number printed by the nine runs must be exactly 3: 4 would mean the limit was
    // passed, 2 that a place was left unused.
    int most = 0;
    for (const auto &[index, run] : runs)
        most = std::max(most, std::stoi(run.output));
    EXPECT_EQ(most, 3);
    EXPECT_GE(CaseRunner::defaultParallel(), 2u);
}

// SIGTERM is ignored by the program and by what it started: SIGKILL ends
// the whole group after the kill delay.
TEST(CaseRunner, TimeLimitEndsAProgramThatIgnoresSigterm)
{
    CaseRunner::Options o = options("stubborn");
    o.timeLimit = 400ms;
    const auto runs = runAll(o, {"", ""});
    ASSERT_EQ(runs.size(), 2u);
    for (const auto &[index, run] : runs) {
        EXPECT_TRUE(run.timeLimit);
        EXPECT_FALSE(run.outputLimit || run.stopped);
        EXPECT_EQ(run.output, "started\n");
        EXPECT_TRUE(run.status.signaled);
        EXPECT_EQ(run.status.code, SIGKILL);
        // The 400 ms limit plus the 300 ms killDelay from options(): a shorter run would mean that
        // SIGKILL did not wait its turn.
        EXPECT_GE(run.took, 400ms + 300ms);
        EXPECT_LT(run.took, 5s);
    }
}

TEST(CaseRunner, OutputIsCutAtTheLimit)
{
    CaseRunner::Options o = options("flood");
    o.outputLimit = 1 << 20;
    const auto runs = runAll(o, {""});
    ASSERT_EQ(runs.size(), 1u);
    const CaseRun &run = runs[0].second;
    EXPECT_TRUE(run.outputLimit);
    EXPECT_FALSE(run.timeLimit);
    EXPECT_EQ(run.output.size(), std::size_t(1) << 20);
    EXPECT_EQ(run.output.substr(0, 17), "a line of output\n");
}

TEST(CaseRunner, StopEndsTheRunningAndStartsNoMore)
{
    Results results;
    CaseRunner runner(options("stubborn", 2), std::vector<std::string>(5), results.finished(), results.allDone());
    // Time for the first two to start. They do not end by themselves, so the other three are still
    // waiting when stop() comes.
    std::this_thread::sleep_for(200ms);
    runner.stop();
    const auto runs = results.wait();
    ASSERT_EQ(runs.size(), 5u);
    int stopped = 0, neverStarted = 0;
    for (const auto &[index, run] : runs) {
        stopped += run.started && run.stopped;
        // An empty startError tells a case held back by the stop from one whose program could not
        // be started.
        neverStarted += !run.started && run.startError.empty();
    }
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(neverStarted, 3);
}

TEST(CaseRunner, AProgramThatCannotStartIsSaid)
{
    CaseRunner::Options o = options("echo");
    o.argv = {"/nonexistent/java"};
    const auto runs = runAll(o, {"", ""});
    ASSERT_EQ(runs.size(), 2u);
    for (const auto &[index, run] : runs) {
        EXPECT_FALSE(run.started);
        EXPECT_EQ(run.startError, "CreateProcess failed");
    }
}

} // namespace
