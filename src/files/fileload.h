#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

namespace kestova {

// Hands a file's bytes to a sink in blocks, in order, until the end of the
// file. Returns 0 when all was read, else an errno value: the read's, ENOMEM
// when the sink refused a block, ECANCELED when `stop` was set.
int readBlocks(int fd, const std::function<bool(std::string_view)> &sink,
               const std::atomic<bool> *stop = nullptr);

// Reads an open file on a thread of its own, so that a big file never holds
// up the thread that shows it.
class FileLoad {
public:
    using Sink = std::function<bool(std::string_view)>;
    // Takes over `fd` and closes it when done. `sink` runs on the load
    // thread for each block; `finished` runs there once, last, with
    // readBlocks' result.
    FileLoad(int fd, Sink sink, std::function<void(int error)> finished);
    // Stops after the block being read and waits for the thread.
    ~FileLoad();
    FileLoad(const FileLoad &) = delete;
    FileLoad &operator=(const FileLoad &) = delete;

    std::uint64_t bytesRead() const { return m_read.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop{false};      // written by the owner's thread
    std::atomic<std::uint64_t> m_read{0}; // written by the load thread
    std::thread m_thread;
};

} // namespace kestova
