// A workbench in miniature for the tests of how our programs end with us:
// starts the program its arguments name as a job, from a thread that ends
// at once (the thread that starts a child must not take the child with it),
// says "started" on standard output, then waits for the end of its standard
// input and exits, as an orderly exit does, with the job still running.
// The test may kill it with SIGKILL instead.
#include "output/processjob.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

// The job, left running at the exit: its destructor would wait for the
// program. Held here, so that the leak checker does not count it lost.
kestova::ProcessJob *leftRunning = nullptr;

// Under ThreadSanitizer: the job's threads are left at the exit on purpose.
extern "C" const char *__tsan_default_options()
{
    return "report_thread_leaks=0";
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    std::unique_ptr<kestova::ProcessJob> job;
    std::thread([&] {
        job = std::make_unique<kestova::ProcessJob>(
            std::vector<std::string>(argv + 1, argv + argc),
            kestova::ProcessJob::Handler{[](kestova::Stream, std::string_view) {}, [](kestova::Stream) {}, {}});
    }).join();
    std::puts("started");
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    leftRunning = job.release();
    std::exit(0);
}
