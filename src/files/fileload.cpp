/*
 * Reads a descriptor block by block into a callback, on the caller's thread with readBlocks or on
 * a thread that FileLoad owns.
 */
#include "files/fileload.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace kestova {

namespace {
// Big enough that the per-block costs vanish, small enough that a stop is
// seen within a millisecond or two.
constexpr std::size_t kBlock = 1 << 20;
} // namespace

int readBlocks(int fd, const std::function<bool(std::string_view)> &sink, const std::atomic<bool> *stop)
{
    const auto block = std::make_unique<char[]>(kBlock);
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return ECANCELED;
        const ssize_t n = ::read(fd, block.get(), kBlock);
        if (n == 0)
            return 0;
        if (n < 0) {
            // A signal came before any byte was read, so nothing is lost; the retry checks `stop`
            // again first.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (!sink({block.get(), static_cast<std::size_t>(n)}))
            return ENOMEM;
    }
}

FileLoad::FileLoad(int fd, Sink sink, std::function<void(int error)> finished)
{
    // m_thread is declared last, so both atomics exist before the thread uses them.
    m_thread = std::thread([this, fd, sink = std::move(sink), finished = std::move(finished)] {
        const int error = readBlocks(
            fd,
            [&](std::string_view bytes) {
                if (!sink(bytes))
                    return false;
                // Counted after the sink took the block, so a refused one is left out.
                m_read.fetch_add(bytes.size(), std::memory_order_relaxed);
                return true;
            },
            &m_stop);
        ::close(fd);
        // This must not destroy the FileLoad: its destructor would join the very thread it runs
        // on.
        finished(error);
    });
}

FileLoad::~FileLoad()
{
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.join();
}

} // namespace kestova
