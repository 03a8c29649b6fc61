#include "output/processjob.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace kestova {

namespace {

// As large as a pipe's default buffer, so one read can drain a full pipe.
constexpr std::size_t blockBytes = 64 * 1024;

ExitStatus statusOf(const siginfo_t &info)
{
    ExitStatus status;
    status.signaled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    status.code = info.si_status;
    return status;
}

} // namespace

ProcessJob::ProcessJob(const std::vector<std::string> &argv, Handler handler, Options options)
    : m_handler(std::move(handler)), m_killAfter(options.killAfter)
{
    Pipe out, err, in, wake;
    if (!makePipe(out))
        throw EPipeFailure("Error Creating output pipe");
    if (!makePipe(err))
        throw EPipeFailure("Error Creating error pipe");
    if (options.withInput && !makePipe(in, O_NONBLOCK))
        throw EPipeFailure("Error Creating input pipe");
    if (!makePipe(wake, O_NONBLOCK))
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
    spawn.workingDirectory = options.workingDirectory;
    m_pid = spawnProcess(argv, spawn);
    // Only the program (and what it starts) may hold the write ends, or the
    // streams would never end; nor may we hold its end of the input.
    out.write.reset();
    err.write.reset();
    in.read.reset();
    if (m_pid < 0)
        throw EkvExecFileGeneralFailure();

    m_wakeRead = std::move(wake.read);
    m_wakeWrite = std::move(wake.write);
    // Tells the supervisor when the program ends, in the same poll that
    // serves its input and its stop.
    Fd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0)));
    try {
        if (pidFd.get() < 0)
            throw EkvExecFileGeneralFailure();
        m_outputReader = std::thread(&ProcessJob::read, this, Stream::Output, out.read.get());
        out.read.release();
        m_errorReader = std::thread(&ProcessJob::read, this, Stream::Error, err.read.get());
        err.read.release();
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
    if (m_gate.load() == Gate::Abandoned) {
        ::close(fd);
        return;
    }

    std::vector<char> buffer(blockBytes);
    std::size_t held = 0; // bytes at the buffer's start not yet handed over
    for (;;) {
        if (buffer.size() - held < blockBytes)
            buffer.resize(held + blockBytes);
        const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Hand over up to the last line break that has arrived: a line is
        // never cut where a read happened to end.
        const auto *lastBreak = static_cast<const char *>(::memrchr(buffer.data() + held, '\n', got));
        held += static_cast<std::size_t>(got);
        const std::size_t whole = lastBreak ? static_cast<std::size_t>(lastBreak - buffer.data()) + 1
                                  : held >= maxLineBytes ? held
                                                         : 0;
        if (whole == 0)
            continue;
        m_handler.output(stream, std::string_view(buffer.data(), whole));
        held -= whole;
        std::memmove(buffer.data(), buffer.data() + whole, held);
    }
    ::close(fd);
    if (held > 0)
        m_handler.output(stream, std::string_view(buffer.data(), held));
    m_handler.finished(stream);
    {
        std::lock_guard lock(m_mutex);
        ++m_streamsEnded;
    }
    wake();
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

    using Clock = std::chrono::steady_clock;
    ExitStatus status;
    bool exited = false;
    bool termSent = false;
    bool killSent = false;
    Clock::time_point killAt;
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
                status = statusOf(info);
            }
        }
    }
    waitForExit(m_pid);
    status.stopped = termSent;
    if (m_handler.ended)
        m_handler.ended(status);
}

} // namespace kestova
