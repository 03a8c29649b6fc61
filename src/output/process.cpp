#include "output/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kestova {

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

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (options.stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.stdinFd, 0);
    else if (options.stdinFromDevNull)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1);
    if (options.stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.stderrFd, 2);
    // Descriptors we were started with, or that a library opened without
    // close-on-exec, are not the child's business: one holding the write end
    // of somebody's pipe would keep that pipe open as long as the child lives.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Entered by the child alone: our own current directory is shared by
    // every thread of the program and never changes.
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    // Whatever we ignore (SIGPIPE, say) must not stay ignored in the child.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.newProcessGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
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
