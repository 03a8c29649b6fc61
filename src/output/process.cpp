#include "output/process.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kestova {

namespace {

// Everything the child needs, made before it exists: between vfork and exec
// it shares our memory and may only make system calls.
struct ChildPlan {
    char *const *argv;
    const char *const *programs; // where argv[0] may be, in the order tried; ends with nullptr
    int stdinFd, stdoutFd, stderrFd;
    bool stdinFromDevNull, newProcessGroup, endsWithUs;
    pid_t parent;
    const char *workingDirectory; // nullptr keeps ours
    int report;                   // takes errno when the start fails; closed by a successful exec
};

[[noreturn]] void runChild(const ChildPlan &plan)
{
    int err = 0;
    // Onto 0, 1 or 2; a descriptor already there only loses its close-on-exec.
    const auto place = [](int from, int to) { return from == to ? ::fcntl(to, F_SETFD, 0) : ::dup2(from, to); };
    // Our death ends the child; should we have died before the request
    // took hold, the child has a new parent already and ends at once.
    if (plan.endsWithUs && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != plan.parent))
        ::_exit(127);
    if (plan.newProcessGroup && ::setpgid(0, 0) != 0)
        err = errno;
    if (err == 0 && plan.stdinFd >= 0 && place(plan.stdinFd, 0) < 0)
        err = errno;
    if (err == 0 && plan.stdinFd < 0 && plan.stdinFromDevNull) {
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devNull < 0 || place(devNull, 0) < 0)
            err = errno;
    }
    if (err == 0 && plan.stdoutFd >= 0 && place(plan.stdoutFd, 1) < 0)
        err = errno;
    if (err == 0 && plan.stderrFd >= 0 && place(plan.stderrFd, 2) < 0)
        err = errno;
    // Descriptors we were started with, or that a library opened without
    // close-on-exec, are not the child's business: one holding the write end
    // of somebody's pipe would keep that pipe open as long as the child lives.
    if (plan.report > 3)
        ::close_range(3, static_cast<unsigned>(plan.report) - 1, 0);
    ::close_range(static_cast<unsigned>(plan.report) + 1, ~0U, 0);
    // Entered by the child alone: our own current directory is shared by
    // every thread of the program and never changes.
    if (err == 0 && plan.workingDirectory && ::chdir(plan.workingDirectory) != 0)
        err = errno;
    // Whatever we ignore or handle (SIGPIPE, say) must not stay so in the
    // child, nor may anything stay blocked.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (err == 0) {
        // As execvp tries PATH: a place that cannot be entered is passed
        // over, and one that refused us is said when nothing else was found.
        err = ENOENT;
        for (const char *const *program = plan.programs; *program; ++program) {
            ::execve(*program, plan.argv, environ);
            if (errno == EACCES)
                err = EACCES;
            else if (errno != ENOENT && errno != ENOTDIR) {
                err = errno;
                break;
            }
        }
    }
    [[maybe_unused]] const ssize_t n = ::write(plan.report, &err, sizeof err);
    ::_exit(127);
}

// Where argv[0] may be: as it stands when it holds a '/', else in each
// directory of PATH (the system's default when it is unset), an empty one
// meaning the current directory, as the shell has it.
std::vector<std::string> programPlaces(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return {name};
    const char *path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/bin:/usr/bin";
    std::vector<std::string> places;
    for (;;) {
        const auto colon = dirs.find(':');
        const auto dir = dirs.substr(0, colon);
        places.push_back(dir.empty() ? name : std::string(dir) + "/" + name);
        if (colon == std::string_view::npos)
            return places;
        dirs.remove_prefix(colon + 1);
    }
}

// The vfork itself, with nothing left to allocate: the parent's thread waits
// until the child has called exec or given up. Every signal stays blocked
// until then, so that no handler of ours runs in the child on our memory.
pid_t startChild(ChildPlan plan, int reportRead, int &err)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = ::vfork();
    if (pid == 0)
        runChild(plan);
    err = pid < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(plan.report);
    if (pid < 0)
        return -1;
    ssize_t n;
    int childErr = 0;
    while ((n = ::read(reportRead, &childErr, sizeof childErr)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        waitForExit(pid);
        err = childErr;
        return -1;
    }
    return pid;
}

// PR_SET_PDEATHSIG fires when the thread that started the child ends, not
// when the program does. Children that must end with us are therefore
// started from this thread, which lives as long as the program: a job
// started from a passing thread keeps its program when that thread ends.
class LastingThread {
public:
    // The one of this process: a child made by fork has none of its parent's threads.
    static LastingThread &get()
    {
        static std::atomic<LastingThread *> current{nullptr};
        static std::mutex making;
        std::lock_guard lock(making);
        LastingThread *thread = current.load();
        if (!thread || thread->m_owner != ::getpid()) {
            // Never freed: the thread serves until the program ends.
            auto fresh = std::make_unique<LastingThread>();
            std::thread(&LastingThread::serve, fresh.get()).detach();
            thread = fresh.release();
            current.store(thread);
        }
        return *thread;
    }

    // Runs task on this thread and returns once it has returned. Any thread.
    void run(const std::function<void()> &task)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_task == nullptr; });
        m_task = &task;
        const unsigned long mine = ++m_posted;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_done >= mine; });
    }

private:
    void serve()
    {
        // Signals for the process go to its other threads.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_task != nullptr; });
            const std::function<void()> *task = m_task;
            lock.unlock();
            (*task)();
            lock.lock();
            m_task = nullptr;
            m_done = m_posted;
            m_changed.notify_all();
        }
    }

    const pid_t m_owner = ::getpid();
    std::mutex m_mutex;                            // guards the members below
    std::condition_variable m_changed;
    const std::function<void()> *m_task = nullptr; // written by run's caller, cleared by the thread
    unsigned long m_posted = 0;                    // written by run's caller
    unsigned long m_done = 0;                      // written by the thread
};

} // namespace

void Fd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool makePipe(Pipe &pipe, int flags)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | flags) != 0)
        return false;
    pipe.read = Fd(fds[0]);
    pipe.write = Fd(fds[1]);
    return true;
}

pid_t spawnProcess(const std::vector<std::string> &argv, const SpawnOptions &options)
{
    if (argv.empty() || argv.front().empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> places = programPlaces(argv.front());
    std::vector<const char *> programs;
    programs.reserve(places.size() + 1);
    for (const auto &place : places)
        programs.push_back(place.c_str());
    programs.push_back(nullptr);
    Pipe report;
    if (!makePipe(report))
        return -1;
    // Above 0, 1 and 2, which the child's own streams take.
    if (report.write.get() <= 2) {
        Fd high(::fcntl(report.write.get(), F_DUPFD_CLOEXEC, 3));
        if (high.get() < 0)
            return -1;
        report.write = std::move(high);
    }

    const ChildPlan plan{args.data(),
                         programs.data(),
                         options.stdinFd,
                         options.stdoutFd,
                         options.stderrFd,
                         options.stdinFromDevNull,
                         options.newProcessGroup,
                         options.endsWithUs,
                         ::getpid(),
                         options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str(),
                         report.write.release()};
    pid_t pid = -1;
    int err = 0;
    const auto start = [&] { pid = startChild(plan, report.read.get(), err); };
    if (options.endsWithUs)
        LastingThread::get().run(start);
    else
        start();
    if (pid < 0)
        errno = err;
    return pid;
}

void waitForExit(pid_t pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void reapInBackground(pid_t pid)
{
    if (pid > 0)
        std::thread(waitForExit, pid).detach();
}

} // namespace kestova
