#include "output/processjob.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

const std::string standin = KESTOVA_STANDIN_COMPILER;

int index(Stream s) { return s == Stream::Output ? 0 : 1; }

// Takes what a job hands over, as an output window would, and notes every
// breach of the hand-over's promises on the way: empty text, a line cut short
// before the stream's end, output after the end, an end reported twice.
class Collector {
public:
    ProcessJob::Handler handler()
    {
        return {[this](Stream s, std::string_view text) { take(s, text); },
                [this](Stream s) { finish(s); },
                [this](const ExitStatus &status) { end(status); }};
    }
    bool waitFinished(std::chrono::seconds limit = 60s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_finished[0] > 0 && m_finished[1] > 0; });
    }
    // How the program ended, once the job said so.
    std::optional<ExitStatus> waitEnded(std::chrono::seconds limit = 60s)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [this] { return m_ended.has_value(); });
        return m_ended;
    }
    int finishedCount(Stream s)
    {
        std::lock_guard lock(m_mutex);
        return m_finished[index(s)];
    }

    // Read these once the job is destroyed: its readers are joined by then.
    const std::vector<std::string> &calls(Stream s) const { return m_calls[index(s)]; }
    std::string text(Stream s) const
    {
        std::string all;
        for (const auto &c : calls(s))
            all += c;
        return all;
    }
    const std::vector<std::string> &faults() const { return m_faults; }

private:
    void take(Stream s, std::string_view text)
    {
        std::lock_guard lock(m_mutex);
        auto &calls = m_calls[index(s)];
        if (m_finished[index(s)] > 0)
            m_faults.push_back("output after the stream ended");
        if (text.empty())
            m_faults.push_back("empty output");
        if (!calls.empty() && !calls.back().ends_with('\n') && calls.back().size() < ProcessJob::maxLineBytes)
            m_faults.push_back("a line was handed over before its end: " + calls.back().substr(0, 40));
        calls.emplace_back(text);
    }
    void finish(Stream s)
    {
        std::lock_guard lock(m_mutex);
        if (++m_finished[index(s)] > 1)
            m_faults.push_back("a stream ended twice");
        m_changed.notify_all();
    }

    void end(const ExitStatus &status)
    {
        std::lock_guard lock(m_mutex);
        if (m_finished[0] != 1 || m_finished[1] != 1)
            m_faults.push_back("ended before both streams");
        if (m_ended)
            m_faults.push_back("ended twice");
        m_ended = status;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<ExitStatus> m_ended;   // written by the supervisor
    std::vector<std::string> m_calls[2]; // written by the readers
    int m_finished[2] = {0, 0};          // written by the readers
    std::vector<std::string> m_faults;   // written by the readers
};

std::set<int> openFds()
{
    std::set<int> fds;
    DIR *dir = opendir("/proc/self/fd");
    while (const dirent *e = readdir(dir))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(dir))
            fds.insert(std::atoi(e->d_name));
    closedir(dir);
    return fds;
}

// What the stand-in wrote for a "record" directive.
struct Record {
    pid_t pid = 0;
    std::string cwd, fds, stdinTarget;
    std::vector<std::string> args;
};

Record readRecord(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> fields;
    for (std::string f; std::getline(in, f, '\0');)
        fields.push_back(f);
    Record r;
    if (fields.size() < 4)
        return r;
    r.pid = std::stoi(fields[0]);
    r.cwd = fields[1];
    r.fds = fields[2];
    r.stdinTarget = fields[3];
    r.args.assign(fields.begin() + 4, fields.end());
    return r;
}

// True once the stand-in with this pid has been reaped: its /proc entry is
// gone (or names another program, should the pid have been reused); with
// zombieCounts, also once it has ended and waits to be reaped.
bool gone(pid_t pid, bool zombieCounts)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(standin_") == std::string::npos)
            return true;
        const auto close = line.rfind(')');
        if (zombieCounts && close + 2 < line.size() && line[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(2ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool reaped(pid_t pid) { return gone(pid, false); }
bool ended(pid_t pid) { return gone(pid, true); }

bool waitForFile(const fs::path &path)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// What the stand-in's "pieces" directive writes.
std::string letterLines(long count, std::size_t length, bool nobreak = false)
{
    std::string all;
    for (long k = 0; k < count; ++k) {
        all.append(length - 1, static_cast<char>('a' + k % 26));
        all += nobreak && k == count - 1 ? static_cast<char>('a' + k % 26) : '\n';
    }
    return all;
}

class ProcessJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestova-compile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path source(const std::string &directives, const std::string &name = "Job.java")
    {
        std::ofstream(dir / name, std::ios::binary) << directives;
        return dir / name;
    }
    // Runs one job to its end; the collector holds what it handed over.
    static void run(Collector &c, const std::vector<std::string> &argv)
    {
        {
            ProcessJob job(argv, c.handler());
            EXPECT_TRUE(c.waitFinished()) << "the job did not end";
        }
        EXPECT_EQ(c.faults(), std::vector<std::string>{});
        EXPECT_EQ(c.finishedCount(Stream::Output), 1);
        EXPECT_EQ(c.finishedCount(Stream::Error), 1);
    }
    void runStandin(Collector &c, const std::string &directives)
    {
        run(c, {standin, "-g", source(directives).string()});
    }

    fs::path dir;
};

TEST_F(ProcessJobTest, HandsOverWholeLinesExactlyAsWritten)
{
    const struct {
        const char *name;
        std::string directives, out, err;
        std::size_t lineBytes; // when set, every hand-over holds whole lines of this size
    } cases[] = {
        {"silent compiler", "", "", "", 0},
        {"both streams, in order per stream", "out first\nerr oops 1\nout second\nerr oops 2\nout\n",
         "first\nsecond\n\n", "oops 1\noops 2\n", 0},
        {"last line without a break", "out one\nrawout two\nrawerr \\tlast", "one\ntwo", "\tlast", 0},
        {"NUL bytes and invalid UTF-8", "out a\\0b\\xff\\xfe\\xc3(\nrawerr \\0\\0\\x80",
         "a\0b\xff\xfe\xc3(\n"s, "\0\0\x80"s, 0},
        {"CR LF and a lone CR", "out dos\\r\nerr mac\\rstill", "dos\r\n", "mac\rstill\n", 0},
        {"300-byte lines written in small pieces", "pieces out 20 300 7 200\npieces err 20 300 13 100",
         letterLines(20, 300), letterLines(20, 300), 300},
        {"a 1 MiB line without a break", "pieces err 1 1048576 4096 0 nobreak", "",
         letterLines(1, 1 << 20, true), 1 << 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Collector got;
        runStandin(got, c.directives);
        EXPECT_EQ(got.text(Stream::Output), c.out);
        EXPECT_EQ(got.text(Stream::Error), c.err);
        if (c.lineBytes == 0)
            continue;
        for (Stream s : {Stream::Output, Stream::Error})
            for (const auto &call : got.calls(s))
                EXPECT_EQ(call.size() % c.lineBytes, 0u) << "a line was cut";
    }
}

TEST_F(ProcessJobTest, LineBeyondTheLimitComesInPieces)
{
    const std::size_t length = ProcessJob::maxLineBytes + (1 << 20);
    Collector got;
    runStandin(got, "pieces out 1 " + std::to_string(length) + " 65536 0 nobreak");
    EXPECT_EQ(got.text(Stream::Output), letterLines(1, length, true));
    ASSERT_GE(got.calls(Stream::Output).size(), 2u);
    EXPECT_GE(got.calls(Stream::Output).front().size(), ProcessJob::maxLineBytes);
}

// Both streams full at once: a job that drained one stream before the other
// would leave the compiler blocked on the other's full pipe for ever.
TEST_F(ProcessJobTest, FloodOnBothStreamsArrivesWholeAndInOrder)
{
    Collector got;
    runStandin(got, "flood 1");
    for (Stream s : {Stream::Output, Stream::Error}) {
        SCOPED_TRACE(s == Stream::Output ? "output" : "error");
        const std::string text = got.text(s);
        EXPECT_GE(text.size(), std::size_t(1) << 20);
        long lines = 0, announced = -1;
        std::size_t longest = 0;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            ASSERT_NE(end, std::string::npos) << "the last line has no break";
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.rfind("end ", 0) == 0) {
                announced = std::stol(line.substr(4));
                EXPECT_EQ(at, text.size()) << "output after the end line";
                continue;
            }
            const std::string head = std::to_string(lines) + ":";
            ASSERT_EQ(line.substr(0, head.size()), head) << "line " << lines << " lost or out of order";
            ASSERT_EQ(line.find_first_not_of(static_cast<char>('a' + lines % 26), head.size()), std::string::npos)
                << "line " << lines << " damaged";
            longest = std::max(longest, line.size());
            ++lines;
        }
        EXPECT_EQ(announced, lines);
        EXPECT_GT(longest, 1024u);
    }
}

TEST_F(ProcessJobTest, CompilerThatCannotStartThrowsAndLeaksNothing)
{
    std::ofstream(dir / "plain.txt") << "not a program";
    const std::vector<std::string> cases[] = {
        {(dir / "no-such-javac").string(), "x.java"},
        {"kestova-no-such-compiler-on-path", "x.java"},
        {dir.string(), "x.java"},
        {(dir / "plain.txt").string(), "x.java"},
        {},
    };
    const std::set<int> before = openFds();
    for (const auto &argv : cases) {
        SCOPED_TRACE(argv.empty() ? "no arguments" : argv.front());
        Collector got;
        try {
            ProcessJob job(argv, got.handler());
            ADD_FAILURE() << "started";
        } catch (const EkvExecFileGeneralFailure &e) {
            EXPECT_STREQ(e.what(), "CreateProcess failed");
        }
        EXPECT_TRUE(got.calls(Stream::Output).empty() && got.calls(Stream::Error).empty());
        EXPECT_EQ(got.finishedCount(Stream::Output) + got.finishedCount(Stream::Error), 0);
        EXPECT_EQ(openFds(), before);
    }

    Collector later;
    runStandin(later, "out still works");
    EXPECT_EQ(later.text(Stream::Output), "still works\n");
    EXPECT_EQ(openFds(), before) << "a read end outlived its reader";
}

TEST_F(ProcessJobTest, ChildHasOnlyStandardDescriptors)
{
    // One of ours without close-on-exec, as a library or our own starter might leave.
    const int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    Collector got;
    runStandin(got, "record " + (dir / "rec").string());
    close(stray);
    const Record r = readRecord(dir / "rec");
    EXPECT_EQ(r.fds, "0 1 2");
    EXPECT_EQ(r.stdinTarget, "/dev/null");
}

TEST_F(ProcessJobTest, ArgumentsReachTheChildExactly)
{
    const std::vector<std::string> tricky = {
        "a b", "\"quoted\"", "'single'", "$(id)", ";rm x", "-rf", "\xff\xfe latin \xe9", "", "*", "back\\slash",
        "two\nlines", "`id`", "a|b&c>d",
    };
    std::vector<std::string> argv = {standin};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    argv.push_back(source("record " + (dir / "rec").string(), "My Job.java").string());
    Collector got;
    run(got, argv);
    const Record r = readRecord(dir / "rec");
    EXPECT_EQ(r.args, argv);
    EXPECT_EQ(r.cwd, fs::current_path().string());
}

// Each job counts its own readers: jobs that overlap end on their own, each
// with its own output, and none leaves a zombie behind.
TEST_F(ProcessJobTest, OverlappingJobsEndOnTheirOwnAndLeaveNoZombie)
{
    constexpr int rounds = 5, together = 10;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<Collector>> collectors;
        std::vector<std::unique_ptr<ProcessJob>> jobs;
        for (int i = 0; i < together; ++i) {
            const std::string id = std::to_string(i);
            const auto src = source("record " + (dir / ("rec" + id)).string() + "\nout job " + id + "\nerr end " + id,
                                    "Job" + id + ".java");
            collectors.push_back(std::make_unique<Collector>());
            jobs.push_back(std::make_unique<ProcessJob>(std::vector<std::string>{standin, src.string()},
                                                        collectors.back()->handler()));
        }
        for (int i = 0; i < together; ++i) {
            EXPECT_TRUE(collectors[i]->waitFinished());
            jobs[i].reset();
            const std::string id = std::to_string(i);
            EXPECT_EQ(collectors[i]->text(Stream::Output), "job " + id + "\n");
            EXPECT_EQ(collectors[i]->text(Stream::Error), "end " + id + "\n");
            EXPECT_EQ(collectors[i]->faults(), std::vector<std::string>{});
            const pid_t pid = readRecord(dir / ("rec" + id)).pid;
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(reaped(pid)) << "round " << round << ", job " << id << " left a zombie";
        }
    }
}

// A program may leave a child behind that still holds its pipes: the streams
// end only when that child goes, though the program itself has long ended;
// it is reaped once they have.
TEST_F(ProcessJobTest, StreamsEndOnlyWhenTheLastHolderGoes)
{
    const fs::path rec = dir / "rec", go = dir / "go";
    Collector got;
    pid_t pid = 0;
    {
        ProcessJob job({standin, source("out before\nrecord " + rec.string() + "\nfork\nwaitfor " + go.string() +
                                        "\nout late")
                                     .string()},
                       got.handler());
        ASSERT_TRUE(waitForFile(rec));
        pid = readRecord(rec).pid;
        EXPECT_TRUE(ended(pid));
        EXPECT_EQ(got.finishedCount(Stream::Output) + got.finishedCount(Stream::Error), 0);
        std::ofstream(go) << "";
        EXPECT_TRUE(got.waitFinished());
    }
    EXPECT_TRUE(reaped(pid));
    EXPECT_EQ(got.text(Stream::Output), "before\nlate\n");
    EXPECT_EQ(got.faults(), std::vector<std::string>{});
}

TEST_F(ProcessJobTest, PipeFailureGivesExactMessageAndClosesWhatWasMade)
{
    // In a child whose only descriptors are 0, 1, 2 and a report pipe above
    // the limit, a limit of 3 leaves room for no pipe and 5 for one.
    const struct { rlim_t limit; const char *message; } cases[] = {
        {3, "Error Creating output pipe"},
        {5, "Error Creating error pipe"},
    };
    constexpr int reportFd = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(report[1], reportFd);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            close_range(3, reportFd - 1, 0);
            close_range(reportFd + 1, ~0U, 0);
            rlimit old;
            getrlimit(RLIMIT_NOFILE, &old);
            rlimit low = old;
            low.rlim_cur = c.limit;
            setrlimit(RLIMIT_NOFILE, &low);
            std::exception_ptr failure;
            try {
                ProcessJob job({standin, "x.java"}, {[](Stream, std::string_view) {}, [](Stream) {}, {}});
            } catch (...) {
                failure = std::current_exception();
            }
            // Looked at only once descriptors can be made again: the
            // undefined-behaviour checker probes memory through a pipe of its own.
            setrlimit(RLIMIT_NOFILE, &old);
            std::string said = "no failure";
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const EPipeFailure &e) {
                said = e.what();
            } catch (const std::exception &e) {
                said = "other failure: "s + e.what();
            }
            // Every descriptor the failed start made is closed again.
            said += " / next descriptor " + std::to_string(open("/dev/null", O_RDONLY));
            _exit(write(reportFd, said.data(), said.size()) < 0);
        }
        close(report[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        close(report[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(said, c.message + " / next descriptor 3"s);
    }
}

TEST_F(ProcessJobTest, RealCompilerIsSilentOnGoodSourceAndReportsBadSource)
{
    const struct { const char *file, *text; bool good; } cases[] = {
        {"Good.java", "public class Good { public static void main(String[] a) { } }\n", true},
        {"Broken.java", "public class Broken { int x = ; }\n", false},
    };
    // A blank in the output directory must not split it into two arguments.
    const fs::path classes = dir / "class files";
    fs::create_directory(classes);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Collector got;
        run(got, {"javac", "-d", classes.string(), source(c.text, c.file).string()});
        const std::string err = got.text(Stream::Error);
        if (c.good) {
            EXPECT_EQ(got.text(Stream::Output) + err, "");
            EXPECT_TRUE(fs::exists(classes / "Good.class"));
        } else {
            EXPECT_NE(err.find("Broken.java:1: error:"), std::string::npos) << err;
            EXPECT_TRUE(err.ends_with("1 error\n")) << err;
        }
    }
}

} // namespace

// ---- Programs run in the workbench: exit status, input, stop ----

std::size_t threadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST_F(ProcessJobTest, ReportsHowTheProgramEnded)
{
    const struct {
        const char *directives;
        bool signaled;
        int code;
    } cases[] = {
        {"out hi", false, 0},
        {"exit 3", false, 3},
        // SIGUSR1: the sanitizers catch SIGSEGV in a stand-in built with them.
        {"raise 10", true, SIGUSR1},
        // The output closes long before the end: the end still waits for it.
        {"close\nsleep 200\nexit 4", false, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.directives);
        Collector got;
        {
            ProcessJob job({standin, source(c.directives).string()}, got.handler());
            const auto status = got.waitEnded();
            ASSERT_TRUE(status);
            EXPECT_EQ(status->signaled, c.signaled);
            EXPECT_EQ(status->code, c.code);
            EXPECT_FALSE(status->stopped);
        }
        EXPECT_EQ(got.faults(), std::vector<std::string>{});
    }
}

// Typed lines reach the program as they are sent, and closing the input
// gives it an end of file; the working directory is the one asked for.
TEST_F(ProcessJobTest, FeedsInputAndRunsInTheGivenDirectory)
{
    const fs::path rec = dir / "rec";
    fs::create_directory(dir / "work dir");
    Collector got;
    {
        ProcessJob::Options options;
        options.withInput = true;
        options.workingDirectory = (dir / "work dir").string();
        ProcessJob job({standin, source("record " + rec.string() + "\necho").string()}, got.handler(), options);
        job.writeInput("first\n");
        job.writeInput(std::string(200000, 'x') + "\n"); // more than a pipe holds
        job.writeInput("last\n");
        job.closeInput();
        const auto status = got.waitEnded();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0);
    }
    EXPECT_EQ(got.text(Stream::Output), "first\n" + std::string(200000, 'x') + "\nlast\neof\n");
    EXPECT_EQ(readRecord(rec).cwd, (dir / "work dir").string());
    EXPECT_TRUE(readRecord(rec).stdinTarget.starts_with("pipe:"));
    EXPECT_EQ(got.faults(), std::vector<std::string>{});
}

// Input for a program that has closed its standard input, or has ended, is
// dropped; the broken pipe never reaches us as a signal.
TEST_F(ProcessJobTest, InputToAProgramThatNoLongerReadsIsDropped)
{
    const fs::path go = dir / "go";
    Collector got;
    ProcessJob::Options options;
    options.withInput = true;
    {
        ProcessJob job({standin, source("waitfor " + go.string() + "\nexit 0").string()}, got.handler(), options);
        std::ofstream(go) << "";
        ASSERT_TRUE(got.waitEnded());
        job.writeInput("too late\n");
        job.closeInput();
        job.stop();
    }
    Collector closed;
    {
        ProcessJob job({standin, source("sleep 100\nexit 5").string()}, closed.handler(), options);
        for (int i = 0; i < 100; ++i)
            job.writeInput(std::string(100000, 'y'));
        const auto status = closed.waitEnded();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 5);
    }
    EXPECT_EQ(closed.faults(), std::vector<std::string>{});
}

// Stop reaches the whole process group: a program that ends on SIGTERM, one
// that prints without end, one whose child outlives it holding the output,
// and one that ignores SIGTERM and so gets SIGKILL after the delay. Nothing
// is left behind: no child, no descriptor, no thread.
TEST_F(ProcessJobTest, StopEndsTheProgramAndWhatItStarted)
{
    // The stand-in records its pid once it runs the directives that follow;
    // after a fork that is the child, which outlives the program.
    const struct {
        const char *directives;
        int signal; // how the program ends; 0 when it may end by itself first
        bool waitsForKill;
    } cases[] = {
        {"record REC\nsleep 60000", SIGTERM, false},
        {"record REC\nforever line", SIGTERM, false},
        {"ignoreterm\nrecord REC\nforever line", SIGKILL, true},
        {"fork\nrecord REC\nsleep 60000", 0, false},
        {"ignoreterm\nfork\nrecord REC\nsleep 60000", 0, true},
    };
    // The thread that starts our programs stays for the program's life:
    // there before the count, as after an earlier job.
    Collector first;
    runStandin(first, "");
    const auto fdsBefore = openFds();
    const auto threadsBefore = threadCount();
    const fs::path rec = dir / "rec";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.directives);
        fs::remove(rec);
        std::string directives = c.directives;
        directives.replace(directives.find("REC"), 3, rec.string());
        Collector got;
        std::chrono::steady_clock::duration took{};
        std::optional<ExitStatus> status;
        pid_t group = 0;
        {
            ProcessJob job({standin, source(directives).string()}, got.handler());
            group = job.pid();
            ASSERT_TRUE(waitForFile(rec));
            const auto start = std::chrono::steady_clock::now();
            job.stop();
            status = got.waitEnded();
            took = std::chrono::steady_clock::now() - start;
            ASSERT_TRUE(status);
        }
        EXPECT_TRUE(status->stopped);
        if (c.signal != 0) {
            EXPECT_TRUE(status->signaled);
            EXPECT_EQ(status->code, c.signal);
        }
        if (c.waitsForKill)
            EXPECT_GE(took, ProcessJob::killDelay);
        else
            EXPECT_LT(took, ProcessJob::killDelay);
        EXPECT_EQ(got.faults(), std::vector<std::string>{});
        // Every process of the group is gone, the one that outlived the
        // program included.
        EXPECT_TRUE(reaped(readRecord(rec).pid));
        EXPECT_EQ(::kill(-group, 0), -1);
    }
    EXPECT_EQ(openFds(), fdsBefore);
    EXPECT_EQ(threadCount(), threadsBefore);
}

// ---- A program that leaves something behind holding its output ----

namespace {

// Whether the process lives and has not ended: its /proc entry is there and
// it is no zombie.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    return close + 2 < line.size() && line[close + 2] != 'Z';
}

bool endsSoon(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (running(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

// A child in a session of its own is out of the group's reach and may hold
// the output for good: a run ends with its program once the output has been
// quiet for a moment, or at once at Stop; a compile, which ends with its
// output, at least once Stop has killed what it could. Nothing waits after
// the end, and the read ends are closed while the child still lives.
TEST_F(ProcessJobTest, ChildInASessionOfItsOwnCannotHoldTheJobOpen)
{
    const struct {
        const char *name, *directives;
        bool endsWithProgram, stop;
        int code;
        const char *output;
        std::chrono::milliseconds least, most; // from the start, or from the stop
    } cases[] = {
        {"run: quiet", "out before\nsetsid 7\nrecord REC\nout late\nsleep 60000", true, false, 7, "before\nlate\n",
         ProcessJob::quietDelay, 5s},
        {"run: still printing, then stopped", "setsid 0\nrecord REC\nforever line", true, true, 0, nullptr, 0ms,
         ProcessJob::killDelay},
        {"compile: stopped", "out before\nsetsid 0\nrecord REC\nsleep 60000", false, true, 0, "before\n",
         ProcessJob::killDelay, ProcessJob::killDelay + 3s},
    };
    const fs::path rec = dir / "rec";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(rec);
        std::string directives = c.directives;
        directives.replace(directives.find("REC"), 3, rec.string());
        const auto fdsBefore = openFds();
        Collector got;
        std::optional<ExitStatus> status;
        pid_t holder = 0;
        {
            ProcessJob::Options options;
            options.endsWithProgram = c.endsWithProgram;
            ProcessJob job({standin, source(directives).string()}, got.handler(), options);
            auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(waitForFile(rec));
            holder = readRecord(rec).pid;
            if (c.stop) {
                // Not over while the child prints, nor while it holds the output.
                EXPECT_FALSE(got.waitEnded(std::chrono::seconds(1)));
                start = std::chrono::steady_clock::now();
                job.stop();
            }
            status = got.waitEnded(10s);
            const auto took = std::chrono::steady_clock::now() - start;
            ASSERT_TRUE(status) << "the job did not end";
            EXPECT_GE(took, c.least);
            EXPECT_LT(took, c.most);
            EXPECT_TRUE(running(holder) || c.stop) << "the child was killed, though out of reach";
        }
        EXPECT_EQ(openFds(), fdsBefore) << "a read end stayed open";
        EXPECT_FALSE(status->signaled);
        EXPECT_EQ(status->code, c.code);
        EXPECT_EQ(status->stopped, c.stop);
        if (c.output) {
            EXPECT_EQ(got.text(Stream::Output), c.output);
        }
        EXPECT_EQ(got.faults(), std::vector<std::string>{});
        ::kill(holder, SIGKILL);
        EXPECT_TRUE(endsSoon(holder));
    }
}

// However the workbench ends, the programs it runs end with it: killed, its
// program is killed too; at an orderly exit the program's whole group is.
// The thread that started the job has long ended by then: that alone must
// not end the program.
TEST_F(ProcessJobTest, ProgramsEndWithTheProcessThatRunsThem)
{
    const fs::path rec = dir / "rec";
    // The shell is the program; the sleep it starts shares its group.
    const std::string script = "sleep 60 & echo $$ $! > '" + rec.string() + ".new' && mv '" + rec.string() +
                               ".new' '" + rec.string() + "'; wait";
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "exits");
        fs::remove(rec);
        Pipe input, said;
        ASSERT_TRUE(makePipe(input) && makePipe(said));
        SpawnOptions options;
        options.stdinFd = input.read.get();
        options.stdoutFd = said.write.get();
        const pid_t workbench = spawnProcess({KESTOVA_JOB_HOLDER, "/bin/sh", "-c", script}, options);
        ASSERT_GT(workbench, 0);
        input.read.reset();
        said.write.reset();
        char line[8] = {};
        ASSERT_EQ(read(said.read.get(), line, 8), 8);
        EXPECT_EQ(std::string(line, 8), "started\n");
        ASSERT_TRUE(waitForFile(rec));
        pid_t program = 0, grandchild = 0;
        std::ifstream(rec) >> program >> grandchild;
        ASSERT_GT(program, 0);
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(running(program)) << "the program ended with the thread that started it";

        if (killed)
            ::kill(workbench, SIGKILL);
        else
            input.write.reset();
        int status = 0;
        ASSERT_EQ(waitpid(workbench, &status, 0), workbench);
        EXPECT_EQ(killed ? WTERMSIG(status) : WEXITSTATUS(status), killed ? SIGKILL : 0);
        EXPECT_TRUE(endsSoon(program)) << "the program outlived the process that ran it";
        if (!killed) {
            EXPECT_TRUE(endsSoon(grandchild)) << "the program's group outlived an orderly exit";
        }
        ::kill(grandchild, SIGKILL);
    }
}
