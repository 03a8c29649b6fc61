#include "output/processjob.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace kestova {

namespace {

// As large as a pipe's default buffer, so one read can drain a full pipe.
constexpr std::size_t blockBytes = 64 * 1024;

int index(Stream stream) { return stream == Stream::Output ? 0 : 1; }

// The process groups of the programs that run, each until its leader is
// reaped (until then its number cannot name a stranger's group): at an
// orderly exit whatever still runs in them is killed, so that nothing we
// started outlives us. Never freed: a job's threads may still reach it
// while the program ends.
struct LiveGroups {
    std::mutex mutex;  // guards live; held while the groups are killed, so no leader is reaped meanwhile
    std::set<pid_t> live;
};

void killLiveGroups();

LiveGroups &liveGroups()
{
    static LiveGroups *const groups = [] {
        auto *made = new LiveGroups;
        std::atexit(killLiveGroups);
        return made;
    }();
    return *groups;
}

void killLiveGroups()
{
    LiveGroups &groups = liveGroups();
    std::lock_guard lock(groups.mutex);
    for (const pid_t group : groups.live)
        ::kill(-group, SIGKILL);
}

ExitStatus statusOf(const siginfo_t &info)
{
    ExitStatus status;
    status.signaled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    status.code = info.si_status;
    return status;
}

} // namespace

ProcessJob::ProcessJob(const std::vector<std::string> &argv, Handler handler, Options options)
    : m_handler(std::move(handler)), m_endsWithProgram(options.endsWithProgram), m_killAfter(options.killAfter)
{
    Pipe out, err, in, wake, giveUp;
    if (!makePipe(out))
        throw EPipeFailure("Error Creating output pipe");
    if (!makePipe(err))
        throw EPipeFailure("Error Creating error pipe");
    if (options.withInput && !makePipe(in, O_NONBLOCK))
        throw EPipeFailure("Error Creating input pipe");
    if (!makePipe(wake, O_NONBLOCK) || !makePipe(giveUp))
        throw EPipeFailure("Error Creating control pipe");
    // The child's end of its input must block as a terminal's would; only
    // our end, which the supervisor alone writes, may not.
    if (in.read.get() >= 0)
        ::fcntl(in.read.get(), F_SETFL, ::fcntl(in.read.get(), F_GETFL) & ~O_NONBLOCK);

    SpawnOptions spawn;
    spawn.stdinFd = in.read.get();
    spawn.stdoutFd = out.write.get();
    spawn.stderrFd = err.write.get();
    spawn.newProcessGroup = true;
    spawn.endsWithUs = true;
    spawn.workingDirectory = options.workingDirectory;
    m_pid = spawnProcess(argv, spawn);
    // Only the program (and what it starts) may hold the write ends, or the
    // streams would never end; nor may we hold its end of the input.
    out.write.reset();
    err.write.reset();
    in.read.reset();
    if (m_pid < 0)
        throw EkvExecFileGeneralFailure();

    m_outputRead = std::move(out.read);
    m_errorRead = std::move(err.read);
    m_wakeRead = std::move(wake.read);
    m_wakeWrite = std::move(wake.write);
    m_giveUpRead = std::move(giveUp.read);
    m_giveUpWrite = std::move(giveUp.write);
    // Tells the supervisor when the program ends, in the same poll that
    // serves its input and its stop.
    Fd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0)));
    bool registered = false;
    try {
        if (pidFd.get() < 0)
            throw EkvExecFileGeneralFailure();
        {
            LiveGroups &groups = liveGroups();
            std::lock_guard lock(groups.mutex);
            groups.live.insert(m_pid);
            registered = true;
        }
        m_outputReader = std::thread(&ProcessJob::read, this, Stream::Output, m_outputRead.get());
        m_errorReader = std::thread(&ProcessJob::read, this, Stream::Error, m_errorRead.get());
        m_supervisor = std::thread(&ProcessJob::supervise, this, pidFd.get(), in.write.get());
        pidFd.release();
        in.write.release();
    } catch (...) {
        // Nobody can read the program now; stop it rather than leave it
        // blocked on a full pipe, and reap it here since no supervisor runs.
        m_gate.store(Gate::Abandoned);
        m_gate.notify_all();
        for (std::thread *t : {&m_outputReader, &m_errorReader, &m_supervisor})
            if (t->joinable())
                t->join();
        signalGroup(SIGKILL);
        if (registered) {
            LiveGroups &groups = liveGroups();
            std::lock_guard lock(groups.mutex);
            groups.live.erase(m_pid);
        }
        waitForExit(m_pid);
        throw;
    }
    m_gate.store(Gate::Open);
    m_gate.notify_all();
}

ProcessJob::ProcessJob(const std::vector<std::string> &argv, Handler handler)
    : ProcessJob(argv, std::move(handler), Options())
{
}

ProcessJob::~ProcessJob()
{
    m_outputReader.join();
    m_errorReader.join();
    m_supervisor.join();
}

void ProcessJob::signalGroup(int signal) const
{
    ::kill(-m_pid, signal);
}

void ProcessJob::wake()
{
    const char byte = 0;
    // A full pipe already holds a wake-up that has not been taken.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite.get(), &byte, 1);
}

void ProcessJob::writeInput(std::string_view bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_input.append(bytes);
    }
    wake();
}

void ProcessJob::closeInput()
{
    {
        std::lock_guard lock(m_mutex);
        m_inputClosing = true;
    }
    wake();
}

void ProcessJob::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopAsked = true;
    }
    wake();
}

void ProcessJob::read(Stream stream, int fd)
{
    m_gate.wait(Gate::Closed);
    if (m_gate.load() == Gate::Abandoned)
        return;
    if (!readAll(stream, fd)) {
        // What the program prints can no longer be kept: it is stopped
        // rather than left blocked on a pipe that nobody reads.
        m_lostOutput.store(true);
        stop();
    }
    m_handler.finished(stream);
    {
        std::lock_guard lock(m_mutex);
        ++m_streamsEnded;
    }
    wake();
}

bool ProcessJob::readAll(Stream stream, int fd)
{
    const int s = index(stream);
    const auto active = [&] { m_lastActive[s].store(Clock::now().time_since_epoch().count()); };
    try {
        std::vector<char> buffer(blockBytes);
        std::size_t held = 0; // bytes at the buffer's start not yet handed over
        for (bool givenUp = false; !givenUp;) {
            // Once the job gives up on the stream, what waits in the pipe
            // already is still read, once.
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_giveUpRead.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            givenUp = fds[1].revents != 0;
            if (fds[0].revents == 0)
                break;
            if (buffer.size() - held < blockBytes)
                buffer.resize(held + blockBytes);
            const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            active();
            // Hand over up to the last line break that has arrived: a line is
            // never cut where a read happened to end.
            const auto *lastBreak = static_cast<const char *>(::memrchr(buffer.data() + held, '\n', got));
            held += static_cast<std::size_t>(got);
            const std::size_t whole = lastBreak ? static_cast<std::size_t>(lastBreak - buffer.data()) + 1
                                      : held >= maxLineBytes ? held
                                                             : 0;
            if (whole == 0)
                continue;
            m_handingOver[s].store(true);
            m_handler.output(stream, std::string_view(buffer.data(), whole));
            m_handingOver[s].store(false);
            active();
            held -= whole;
            std::memmove(buffer.data(), buffer.data() + whole, held);
        }
        if (held > 0)
            m_handler.output(stream, std::string_view(buffer.data(), held));
        return true;
    } catch (const std::bad_alloc &) {
        m_handingOver[s].store(false);
        return false;
    }
}

ProcessJob::Clock::duration ProcessJob::quietFor(Clock::time_point since) const
{
    const Clock::time_point now = Clock::now();
    Clock::duration quiet = now - since;
    for (const Stream stream : {Stream::Output, Stream::Error}) {
        const int s = index(stream);
        int waiting = 0;
        const int fd = stream == Stream::Output ? m_outputRead.get() : m_errorRead.get();
        if (m_handingOver[s].load() || ::ioctl(fd, FIONREAD, &waiting) != 0 || waiting > 0)
            return Clock::duration::zero();
        quiet = std::min(quiet, now - Clock::time_point(Clock::duration(m_lastActive[s].load())));
    }
    return std::max(quiet, Clock::duration::zero());
}

void ProcessJob::giveUpOutput()
{
    const char byte = 0;
    // Never read: it stays readable for both readers.
    [[maybe_unused]] const ssize_t n = ::write(m_giveUpWrite.get(), &byte, 1);
}

void ProcessJob::supervise(int pidFd, int inputFd)
{
    Fd exitFd(pidFd), input(inputFd);
    m_gate.wait(Gate::Closed);
    if (m_gate.load() == Gate::Abandoned)
        return;
    // Writing to a program that no longer reads raises SIGPIPE at this
    // thread; it stays blocked here and is taken back below, so that it can
    // never end the whole program.
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);

    ExitStatus status;
    bool exited = false;
    bool termSent = false;
    bool killSent = false;
    bool givenUp = false;
    Clock::time_point killAt, exitedAt;
    std::string pending; // input taken over from m_input, not yet written
    for (;;) {
        bool stopAsked, closing;
        int streamsEnded;
        {
            std::lock_guard lock(m_mutex);
            pending += m_input;
            m_input.clear();
            stopAsked = m_stopAsked;
            closing = m_inputClosing;
            streamsEnded = m_streamsEnded;
        }
        if (stopAsked && !termSent) {
            signalGroup(SIGTERM);
            termSent = true;
            killAt = Clock::now() + m_killAfter;
        }
        // The run is over once the program has ended and nothing it left
        // behind still holds its output.
        if (exited && streamsEnded == 2)
            break;
        if (termSent && !killSent && Clock::now() >= killAt) {
            signalGroup(SIGKILL);
            killSent = true;
        }
        // Whatever still holds the output once the program has ended is out
        // of the group's reach when even SIGKILL left it: a session of its
        // own. A run does not wait for it beyond a quiet moment or a stop.
        Clock::duration quietLeft = Clock::duration::max();
        if (exited && !givenUp) {
            if (!killSent && m_endsWithProgram && !stopAsked)
                quietLeft = quietDelay - quietFor(exitedAt);
            if (killSent || (m_endsWithProgram && (stopAsked || quietLeft <= Clock::duration::zero()))) {
                giveUpOutput();
                givenUp = true;
                quietLeft = Clock::duration::max();
            }
        }

        if (exited)
            pending.clear();
        if (input.get() >= 0 && !pending.empty()) {
            const ssize_t n = ::write(input.get(), pending.data(), pending.size());
            if (n > 0) {
                pending.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // The program closed its input: what it did not take is lost
                // to it, as it would be on a terminal.
                static const timespec now{};
                sigtimedwait(&sigpipe, nullptr, &now);
                input.reset();
                pending.clear();
            }
        }
        if (input.get() >= 0 && pending.empty() && (closing || exited))
            input.reset();

        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {m_wakeRead.get(), POLLIN, 0};
        const nfds_t exitSlot = count;
        if (!exited)
            fds[count++] = {exitFd.get(), POLLIN, 0};
        if (input.get() >= 0 && !pending.empty())
            fds[count++] = {input.get(), POLLOUT, 0};
        int timeout = -1;
        if (termSent && !killSent) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        if (quietLeft != Clock::duration::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(quietLeft).count();
            timeout = static_cast<int>(timeout < 0 ? left : std::min<long long>(timeout, left));
        }
        if (::poll(fds, count, timeout) < 0)
            continue; // EINTR: look again
        char drain[64];
        while (::read(m_wakeRead.get(), drain, sizeof drain) > 0) {
        }
        if (!exited && (fds[exitSlot].revents & POLLIN)) {
            // Learnt without reaping: until the reap below the program's pid,
            // which is also its group's id, stays ours, so no signal sent to
            // the group can reach a stranger that was given the same number.
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) == 0 && info.si_pid == m_pid) {
                exited = true;
                exitedAt = Clock::now();
                status = statusOf(info);
            }
        }
    }
    m_outputRead.reset();
    m_errorRead.reset();
    {
        LiveGroups &groups = liveGroups();
        std::lock_guard lock(groups.mutex);
        // A stopped run ends with all it started, also what it left behind
        // and went on after it; the leader, not reaped yet, keeps the
        // group's number ours.
        if (m_endsWithProgram && termSent)
            signalGroup(SIGKILL);
        groups.live.erase(m_pid);
    }
    waitForExit(m_pid);
    status.stopped = termSent;
    status.outOfMemory = m_lostOutput.load();
    if (m_handler.ended)
        m_handler.ended(status);
}

} // namespace kestova
