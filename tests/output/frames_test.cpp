// The frames between the workbench and our Java helpers: the codec,
// then the real helper on the real JDK.
#include "output/frames.h"
#include "interactions/helper.h"
#include "output/processjob.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace kestova;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// The order counts here: the cut-in-two test leaves out the last two entries, so the megabyte
// field must stay second from the end, or that test would feed a megabyte once for every offset in
// it. The entries cover what a careless codec loses: no fields at all, an empty field, a NUL byte,
// and line breaks inside a field.
const std::vector<Frame> sampleFrames = {
    {"ready", {}},
    {"eval", {"1", "1 + 1"}},
    {"eval", {"2", "if (x > 0) {\n  y();\n}\r\n"}},
    {"value", {"s", "\"say \\\"hi\\\"\""}},
    {"out", {"a\0b\0"s}},
    {"out", {"\xF0\x9F\x98\x80 \xC3\xA9"}},
    {"declared", {"created", "method", "twice(int)", ""}},
    {"err", {"12\n34\n"}},
    {"out", {std::string(1 << 20, 'x')}},
    {"input", {"\n"}},
};

// Takes out every whole frame after each piece, as a reader of a live stream would. The last piece
// may be shorter, since substr stops at the end; piece must not be 0, or the loop would never move
// on.
std::vector<Frame> decodeAll(const std::string &wire, std::size_t piece)
{
    FrameDecoder decoder;
    std::vector<Frame> got;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        decoder.feed(std::string_view(wire).substr(at, piece));
        while (auto f = decoder.next())
            got.push_back(std::move(*f));
    }
    // next() comes back empty both when it needs more bytes and when the stream is damaged, so
    // only this tells a clean end from a decoder that gave up.
    EXPECT_EQ(decoder.damage(), "");
    return got;
}

} // namespace

TEST(Frames, CrossWholeHoweverTheStreamIsCut)
{
    std::string wire;
    for (const auto &f : sampleFrames)
        wire += encodeFrame(f);
    // Pins the wire form itself, which a round trip alone would not: name and field count, then
    // for each field its length in bytes, a line break, the bytes and a closing line break. So "1
    // + 1" goes out as 5, then its five bytes.
    EXPECT_EQ(encodeFrame({"eval", {"7", "1 + 1"}}), "eval 2\n1\n7\n5\n1 + 1\n");
    for (std::size_t piece : {wire.size(), std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(4096)}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(decodeAll(wire, piece), sampleFrames);
    }
    // The small frames cut at every offset, in two.
    std::string small;
    for (std::size_t i = 0; i + 2 < sampleFrames.size(); ++i)
        small += encodeFrame(sampleFrames[i]);
    // Both ends are included: at cut 0 and at small.size() one of the two parts is empty, and
    // feeding nothing must change nothing.
    for (std::size_t cut = 0; cut <= small.size(); ++cut) {
        FrameDecoder decoder;
        std::vector<Frame> got;
        for (std::string_view part : {std::string_view(small).substr(0, cut), std::string_view(small).substr(cut)}) {
            decoder.feed(part);
            while (auto f = decoder.next())
                got.push_back(std::move(*f));
        }
        // ASSERT rather than EXPECT, so that a broken decoder reports its first bad offset and not
        // one failure for each.
        ASSERT_EQ(got, std::vector<Frame>(sampleFrames.begin(), sampleFrames.end() - 2)) << "cut at " << cut;
    }
}

TEST(Frames, DamageStopsTheDecoder)
{
    // Each wire breaks one rule. In "out 1\n2\nabc\n" the length 2 takes "ab", and the byte after
    // it is c where a line break must stand. The hundred letters hold no line break at all: the
    // decoder has to give up on such a head instead of waiting for its end.
    const struct {
        std::string wire;
        std::string damage;
    } cases[] = {
        {"ready\n", "a frame head that is no name and count"},
        {"Ready 0\n", "a frame head that is no name and count"},
        {"ready x\n", "a frame head that is no name and count"},
        {"ready 99999999\n", "a frame head that is no name and count"},
        {"out 1\nabc\nxyz\n", "a field length that is no number, or too big, in out"},
        {"out 1\n99999999999\n", "a field length that is no number, or too big, in out"},
        {"out 1\n2\nabc\n", "a field that does not end where its length says, in out"},
        {std::string(100, 'a'), "a frame head too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire);
        FrameDecoder decoder;
        decoder.feed(c.wire);
        EXPECT_FALSE(decoder.next());
        EXPECT_EQ(decoder.damage(), c.damage);
        // Nothing after the damage is read as a frame.
        decoder.feed("ready 0\n");
        // What was fed last is a good frame in itself, so an empty answer shows that the damage
        // lasts: once the frame borders are lost, the decoder does not look for a new start.
        EXPECT_FALSE(decoder.next());
    }
}

namespace {

// The real helper, spoken to as the window speaks to it.
class Helper {
public:
    Helper()
    {
        const auto jar = findHelperJar("", KESTOVA_BUILD_SHARE_DIR);
        // A constructor cannot use ASSERT, which returns from its function. The failure is noted
        // and the job is still tried with an empty jar path.
        EXPECT_TRUE(jar) << "the helper's jar was not built";
        ProcessJob::Options options;
        options.withInput = true;
        m_job = std::make_unique<ProcessJob>(
            helperCommand("/usr/bin/java", jar.value_or("")),
            ProcessJob::Handler{[this](Stream s, std::string_view bytes) {
                                    // Runs on a thread of the job, perhaps before make_unique has
                                    // returned, so the handlers use only members guarded by
                                    // m_mutex and leave m_job alone.
                                    std::lock_guard lock(m_mutex);
                                    // Only standard output carries frames. Text on standard error,
                                    // such as a warning from the Java runtime, would damage the
                                    // decoder if it were fed in.
                                    if (s == Stream::Output)
                                        m_decoder.feed(bytes);
                                    while (auto f = m_decoder.next())
                                        m_frames.push_back(std::move(*f));
                                    m_changed.notify_all();
                                },
                                [](Stream) {},
                                [this](const ExitStatus &status) {
                                    std::lock_guard lock(m_mutex);
                                    m_ended = status;
                                    m_changed.notify_all();
                                }},
            options);
    }
    // Waits for the reported end for at most 30 seconds, so a helper that hangs cannot hang the
    // test run. The lock is released when the body ends, before the members it guards are
    // destroyed.
    ~Helper()
    {
        m_job->closeInput();
        m_job->stop();
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 30s, [this] { return m_ended.has_value(); });
    }
    void send(const Frame &f) { m_job->writeInput(encodeFrame(f)); }
    void sendBytes(std::string_view bytes) { m_job->writeInput(bytes); }
    // The frames up to and including the first named `name`, taken.
    std::vector<Frame> until(const std::string &name)
    {
        std::unique_lock lock(m_mutex);
        std::vector<Frame> got;
        for (;;) {
            // The 60 seconds count for each frame, not for the whole answer. An ended helper is no
            // failure while frames still wait: they are handed out first, and only an empty queue
            // gives up.
            if (!m_changed.wait_for(lock, 60s, [this] { return !m_frames.empty() || m_ended; }) || m_frames.empty()) {
                ADD_FAILURE() << "no " << name << " came";
                return got;
            }
            got.push_back(std::move(m_frames.front()));
            m_frames.erase(m_frames.begin());
            // Frames behind the named one stay queued for the next call, so a test has to ask for
            // answers in the order they come.
            if (got.back().name == name)
                return got;
        }
    }
    std::optional<ExitStatus> ended()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 30s, [this] { return m_ended.has_value(); });
        return m_ended;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    FrameDecoder m_decoder;            // the reader's, under m_mutex
    std::vector<Frame> m_frames;       // written by the reader, taken by the test
    std::optional<ExitStatus> m_ended; // written by the supervisor
    // Declared last and so destroyed first: its handlers use the members above, which must outlive
    // its threads.
    std::unique_ptr<ProcessJob> m_job;
};

// What a snippet did, its output pieces joined.
std::vector<Frame> joined(const std::vector<Frame> &frames)
{
    // Output may arrive in any number of frames, so neighbours of one name are merged: out "ab",
    // out "c", err "e", out "d" becomes out "abc", err "e", out "d". Pieces are never moved across
    // another frame, which keeps the order between the streams checkable.
    std::vector<Frame> out;
    for (const auto &f : frames) {
        if (f.name == "accepted" || f.name == "done")
            continue;
        if ((f.name == "out" || f.name == "err") && !out.empty() && out.back().name == f.name)
            out.back().fields[0] += f.field(0);
        else
            out.push_back(f);
    }
    return out;
}

} // namespace

TEST(RealHelper, AnswersWhateverTheSnippetsHold)
{
    Helper helper;
    helper.send({"reset", {""}});
    EXPECT_EQ(helper.until("ready").back(), (Frame{"ready", {}}));
    // The cases share one session and their order matters. z is set to 5 in the fourth and gives
    // twice(z) its 10 in the seventh, and the values without a name are numbered $1, $2, $3 as
    // they come.
    const struct {
        std::string source;
        std::vector<Frame> did;
    } cases[] = {
        {"\"a\\nb\"", {{"value", {"$1", "\"a\\nb\""}}}},
        {"String q = \"say \\\"hi\\\"\";", {{"value", {"q", "\"say \\\"hi\\\"\""}}}},
        {"System.out.print(\"line1\\nline2\\0end\")", {{"out", {"line1\nline2\0end"s}}}},
        {"int\nz =\n5;", {{"value", {"z", "5"}}}},
        {"\"\xF0\x9F\x98\x80\"", {{"value", {"$2", "\"\xF0\x9F\x98\x80\""}}}},
        {"System.out.print(\"x\".repeat(1_000_000)); System.err.print(\"e\")",
         {{"out", {std::string(1'000'000, 'x')}}, {"err", {"e"}}}},
        {"int twice(int a) { return 2 * a; } twice(z)",
         {{"declared", {"created", "method", "twice(int)", ""}}, {"value", {"$3", "10"}}}},
        {"z +\n  nothing", {{"error", {"cannot find symbol\n  symbol:   variable nothing", "2", "  nothing", "2"}}}},
    };
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const std::string n = std::to_string(++id);
        helper.send({"eval", {n, c.source}});
        const auto got = helper.until("done");
        // until() returns an empty vector when nothing came, and front() and back() may not be
        // called on that.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), (Frame{"accepted", {n}}));
        EXPECT_EQ(got.back(), (Frame{"done", {n}}));
        EXPECT_EQ(joined(got), c.did);
    }
    // Unfinished input is not evaluated.
    helper.send({"eval", {"u", "if (z > 0) {"}});
    // Compares everything that came, not just the last frame: no "accepted" and no "done" may go
    // with an unfinished snippet.
    EXPECT_EQ(helper.until("unfinished"), (std::vector<Frame>{{"unfinished", {"u"}}}));
    // Requests it cannot serve get a reply that says why, and it goes on.
    helper.send({"frobnicate", {}});
    EXPECT_EQ(helper.until("problem").back(), (Frame{"problem", {"an unknown request: frobnicate"}}));
    helper.send({"eval", {"only"}});
    EXPECT_EQ(helper.until("problem").back(), (Frame{"problem", {"the request eval needs 2 fields, not 1"}}));
    helper.send({"eval", {"9", "z"}});
    // z is still 5, so the refused requests cost neither the helper nor its session.
    EXPECT_EQ(joined(helper.until("done")), (std::vector<Frame>{{"value", {"z", "5"}}}));
    // A damaged stream cannot be read on: it says so and ends.
    helper.sendBytes("garbage\n");
    EXPECT_EQ(helper.until("problem").back(),
              (Frame{"problem", {"a request could not be read: a frame head without a count: garbage"}}));
    // Asked before the destructor closes the input or stops the job, so the exit code 3 is the
    // helper's own doing.
    const auto status = helper.ended();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 3);
}
