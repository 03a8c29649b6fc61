// The hand-over from a job's threads to the thread that shows its output:
// everything arrives, in order, and never more than the bound waits.
#include "build/javacoutput.h"
#include "output/outputrelay.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace kestova;
using namespace std::chrono_literals;

namespace {

const std::string standin = KESTOVA_STANDIN_COMPILER;

// The showing thread's side: takes what waits each time it is woken, until
// the job has ended.
class Shower {
public:
    // The flag remembers a wake that comes while nobody waits. Several wakes before the next take
    // count as one, which loses nothing, since a take empties the relay.
    void wake()
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_changed.notify_all();
    }
    // Every take, in order; empty when the job did not end in time.
    std::vector<std::vector<JobEvent>> takeUntilEnded(OutputRelay &relay)
    {
        std::vector<std::vector<JobEvent>> takes;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (!m_changed.wait_for(lock, 60s, [this] { return m_woken; }))
                    return {};
                // Cleared before take(), not after: a wake that falls between the two leaves the
                // flag set and costs at most one empty take. Cleared afterwards, that wake would
                // be lost and the loop could wait in vain.
                m_woken = false;
            }
            takes.push_back(relay.take());
            if (!takes.back().empty() && takes.back().back().kind == JobEvent::Kind::Ended)
                return takes;
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
};

fs::path directives(const std::string &text)
{
    // The process id keeps test programs that run side by side apart. Within one program each call
    // overwrites the same file, so a job must be over before the next call.
    const fs::path path = fs::temp_directory_path() / ("kestova-relay-" + std::to_string(::getpid()) + ".java");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(OutputRelay, FloodArrivesWholeInOrderAndWithinTheBound)
{
    constexpr std::size_t limit = 128 * 1024;
    Shower shower;
    // Declared after shower, which its callback uses, and before the job, whose threads call its
    // handler: each is destroyed before what it depends on.
    OutputRelay relay(limit, [&] { shower.wake(); });
    const fs::path source = directives("flood 2\n");
    std::vector<std::vector<JobEvent>> takes;
    {
        ProcessJob job({standin, source.string()}, relay.handler());
        takes = shower.takeUntilEnded(relay);
    }
    fs::remove(source);
    ASSERT_FALSE(takes.empty()) << "the job did not end";

    std::string text[2];
    bool finished[2] = {false, false};
    int ended = 0;
    for (const auto &events : takes) {
        std::size_t bytes = 0;
        for (const JobEvent &event : events) {
            const int s = event.stream == Stream::Output ? 0 : 1;
            EXPECT_EQ(ended, 0) << "an event after the end";
            switch (event.kind) {
            case JobEvent::Kind::Output:
                EXPECT_FALSE(finished[s]) << "output after its stream finished";
                text[s] += event.bytes;
                bytes += event.bytes.size();
                break;
            case JobEvent::Kind::Finished:
                EXPECT_FALSE(finished[s]) << "finished twice";
                finished[s] = true;
                break;
            case JobEvent::Kind::Ended:
                EXPECT_TRUE(finished[0] && finished[1]);
                ++ended;
                break;
            }
        }
        // Both streams count together against the bound. A single piece larger than the limit
        // could never fit, so it may pass, but only alone.
        EXPECT_TRUE(bytes <= limit || events.size() == 1) << bytes << " bytes waited";
    }
    EXPECT_EQ(ended, 1);
    for (const std::string &t : text) {
        // Line k starts "k:"; the last says how many came before it.
        long lines = 0;
        std::size_t at = 0;
        for (; t.compare(at, 4, "end ") != 0; ++lines) {
            const std::string head = std::to_string(lines) + ":";
            ASSERT_EQ(t.compare(at, head.size(), head), 0) << "line " << lines << " lost or out of order";
            // With no line break left, find gives npos and at wraps to 0. The next round then
            // looks for a higher number where "0:" stands and fails, so damaged text cannot keep
            // the loop going.
            at = t.find('\n', at) + 1;
        }
        EXPECT_GE(t.size(), std::size_t(2) << 20);
        EXPECT_EQ(t.substr(at), "end " + std::to_string(lines) + "\n");
    }
}

TEST(OutputRelay, ReaderWaitsWhileTheBoundIsReached)
{
    std::atomic<int> wakes = 0;
    // The pieces are 56 and 60 bytes long: each fits under 100, but together they make 116, so the
    // second has to wait for a take.
    OutputRelay relay(100, [&] { ++wakes; });
    const ProcessJob::Handler handler = relay.handler();
    std::atomic<int> handed = 0;
    std::thread reader([&] {
        for (const char *piece : {"60 bytes or so, the first piece of output that was read\n",
                                  "the second piece, which would pass the bound with the first\n"}) {
            handler.output(Stream::Output, piece);
            ++handed;
        }
        handler.finished(Stream::Output);
    });
    while (handed == 0)
        std::this_thread::yield();
    // Gives the reader time to push the second piece through if nothing held it. A slow machine
    // can hide a fault here but cannot cause a false failure.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(handed, 1) << "the second piece went past the bound";
    EXPECT_EQ(wakes, 1);
    // Must come before the join: the reader is held until this take makes room, and joining first
    // would wait for ever.
    std::vector<JobEvent> first = relay.take();
    reader.join();
    ASSERT_EQ(first.size(), 1u);
    const std::vector<JobEvent> rest = relay.take();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].bytes.substr(0, 10), "the second");
    EXPECT_EQ(rest[1].kind, JobEvent::Kind::Finished);
    // Three events but two wakes: the second piece came to an empty relay and woke the taker,
    // while the finish joined what already waited.
    EXPECT_EQ(wakes, 2);
}

// With a parser the readers feed it, and each piece carries what it found.
TEST(OutputRelay, PiecesCarryWhatTheParserFound)
{
    JavacOutputParser parser("/w");
    Shower shower;
    // Both readers feed this one parser through the relay, so it is declared before the relay and
    // outlives it.
    OutputRelay relay(1 << 20, [&] { shower.wake(); }, &parser);
    const fs::path source =
        directives(std::string("cat err ") + KESTOVA_JAVAC_FIXTURES + "/two_files.txt\nout Plain line\n");
    std::vector<std::vector<JobEvent>> takes;
    {
        ProcessJob job({standin, source.string()}, relay.handler());
        takes = shower.takeUntilEnded(relay);
    }
    fs::remove(source);
    std::vector<Diagnostic> messages;
    std::vector<long> lines, colourLines;
    for (auto &events : takes)
        for (JobEvent &event : events) {
            if (event.kind != JobEvent::Kind::Output)
                continue;
            lines.insert(lines.end(), event.found.messageLines.begin(), event.found.messageLines.end());
            colourLines.insert(colourLines.end(), event.found.colourLines.begin(), event.found.colourLines.end());
            // A later piece may report again a message that an earlier one had only in part.
            // Cutting the list back to firstMessage drops the old form: with one message held,
            // firstMessage 0 replaces it and 1 keeps it.
            messages.resize(event.found.firstMessage);
            for (std::size_t i = 0; i < event.found.messages.size(); ++i)
                messages.push_back(event.found.messages[i]);
        }
    // Two messages of three and five lines, numbered from the first message
    // line: the plain line of the other stream may come before or after them.
    ASSERT_FALSE(colourLines.empty());
    // The plain line takes number 0 if it came first, and the messages then start at 1.
    // Subtracting the first coloured line makes both orders look alike.
    const long first = colourLines.front();
    for (std::vector<long> *list : {&lines, &colourLines})
        for (long &line : *list)
            line -= first;
    EXPECT_EQ(lines, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(colourLines, (std::vector<long>{0, 3}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].file, "/w/Helper.java");
    EXPECT_EQ(messages[1].column, 20);
    EXPECT_EQ(parser.errors(), 2);
}
