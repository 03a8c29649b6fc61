#include "compilejob.h"

#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kestova {

namespace {

// As large as a pipe's default buffer, so one read can drain a full pipe.
constexpr std::size_t blockBytes = 64 * 1024;

// Owns one descriptor until it is closed or handed on.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// Close-on-exec on both ends: the compiler gets the write end only as its
// standard output or error, and no other child of ours inherits either end.
Pipe makePipe(const char *failure)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EPipeFailure(failure);
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

} // namespace

CompileJob::CompileJob(const std::vector<std::string> &argv, Handler handler, std::string workingDirectory)
    : m_handler(std::move(handler))
{
    Pipe out = makePipe("Error Creating output pipe");
    Pipe err = makePipe("Error Creating error pipe");

    SpawnOptions options;
    options.stdoutFd = out.write.get();
    options.stderrFd = err.write.get();
    options.workingDirectory = std::move(workingDirectory);
    const pid_t pid = spawnProcess(argv, options);
    // Only the compiler (and what it starts) may hold the write ends, or the
    // streams would never end.
    out.write.reset();
    err.write.reset();
    if (pid < 0)
        throw EkvExecFileGeneralFailure();

    try {
        m_outputReader = std::thread(&CompileJob::read, this, Stream::Output, out.read.get());
        out.read.release();
        m_errorReader = std::thread(&CompileJob::read, this, Stream::Error, err.read.get());
        err.read.release();
        reapInBackground(pid);
    } catch (...) {
        // Nobody can read the compiler now; stop it rather than leave it
        // blocked on a full pipe, and reap it here since no reaper runs.
        m_gate.store(Gate::Abandoned);
        m_gate.notify_all();
        if (m_outputReader.joinable())
            m_outputReader.join();
        if (m_errorReader.joinable())
            m_errorReader.join();
        ::kill(pid, SIGKILL);
        waitForExit(pid);
        throw;
    }
    m_gate.store(Gate::Open);
    m_gate.notify_all();
}

CompileJob::~CompileJob()
{
    m_outputReader.join();
    m_errorReader.join();
}

void CompileJob::read(Stream stream, int fd)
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
}

} // namespace kestova
