#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestova {

struct SpawnOptions {
    int stdoutFd = -1;       // becomes the child's standard output; -1 keeps ours
    int stderrFd = -1;       // becomes the child's standard error; -1 keeps ours
    bool stdinFromDevNull = true;
    std::string workingDirectory; // the child's current directory; empty keeps ours
};

// Starts argv[0] (looked up on PATH when it holds no '/') with the arguments
// as they stand: no shell ever reads them, so blanks, quotes, ';' or "$(...)"
// in a file name stay data. The child starts with default signal handling.
// Returns the child's pid, or -1 with errno set when it could not be started.
pid_t spawnProcess(const std::vector<std::string> &argv, const SpawnOptions &options = {});

// Waits for the child to end and collects its exit status.
void waitForExit(pid_t pid);

// Collects the child's exit status whenever it ends, so it never lingers as
// a zombie; nobody waits for it in the meantime.
void reapInBackground(pid_t pid);

} // namespace kestova
