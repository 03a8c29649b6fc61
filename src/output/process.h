#pragma once
// The POSIX pieces a job is made of: descriptors, pipes, starting a child
// and waiting for it.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kestova {

// Owns one descriptor until it is closed or handed on.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset();

private:
    int m_fd = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// A pipe with close-on-exec on both ends (plus `flags` such as O_NONBLOCK),
// so that no child inherits an end it is not handed on purpose. Returns
// false with errno set when it cannot be made.
bool makePipe(Pipe &pipe, int flags = 0);

struct SpawnOptions {
    int stdinFd = -1;        // becomes the child's standard input; -1 gives /dev/null or ours
    int stdoutFd = -1;       // becomes the child's standard output; -1 keeps ours
    int stderrFd = -1;       // becomes the child's standard error; -1 keeps ours
    bool stdinFromDevNull = true; // when no stdinFd is given
    bool newProcessGroup = false; // the child leads a group of its own, so a signal reaches all it starts
    // The child is killed (SIGKILL) when we end, however we end, a crash
    // included: for the programs that run inside the workbench. A program
    // the user opened for himself (a browser, a terminal) is his to close.
    bool endsWithUs = false;
    std::string workingDirectory; // the child's current directory; empty keeps ours
};

// Starts argv[0] (looked up on PATH when it holds no '/') with the arguments
// as they stand: no shell ever reads them, so blanks, quotes, ';' or "$(...)"
// in a file name stay data. The child starts with default signal handling,
// no signal blocked, and only descriptors 0, 1 and 2. Returns the child's
// pid, or -1 with errno set when it could not be started (then no child is
// left). Any thread.
pid_t spawnProcess(const std::vector<std::string> &argv, const SpawnOptions &options = {});

// Waits for the child to end and collects its exit status.
void waitForExit(pid_t pid);

// Collects the child's exit status whenever it ends, so it never lingers as
// a zombie; nobody waits for it in the meantime.
void reapInBackground(pid_t pid);

} // namespace kestova
