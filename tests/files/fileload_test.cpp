#include "files/fileload.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

std::string writeTemp(const std::string &bytes)
{
    const fs::path path = fs::temp_directory_path() / ("kestova_fileload_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace

TEST(FileLoad, HandsOverEveryByteInOrderOnItsThreadAndFinishesOnce)
{
    // Not a multiple of the block size, with NUL bytes and every byte value.
    std::string bytes;
    for (int i = 0; i < (5 << 19) + 123; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 256));
    const std::string path = writeTemp(bytes);
    std::string got;
    int finishedCount = 0;
    std::promise<int> result;
    std::thread::id sinkThread;
    {
        FileLoad load(
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC),
            [&](std::string_view block) {
                sinkThread = std::this_thread::get_id();
                got.append(block);
                return true;
            },
            [&](int error) {
                ++finishedCount;
                result.set_value(error);
            });
        EXPECT_EQ(result.get_future().get(), 0);
        EXPECT_EQ(load.bytesRead(), bytes.size());
    } // waits for the thread
    fs::remove(path);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_TRUE(got == bytes);
    EXPECT_NE(sinkThread, std::this_thread::get_id());
}

TEST(FileLoad, FailuresAndStopsEndTheReading)
{
    const std::string path = writeTemp(std::string(3 << 20, 'x'));
    // A sink that refuses (out of memory) ends the reading at that block.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int blocks = 0;
    EXPECT_EQ(readBlocks(fd, [&](std::string_view) { return ++blocks < 2; }), ENOMEM);
    EXPECT_EQ(blocks, 2);
    ::close(fd);
    fs::remove(path);

    // A descriptor that cannot be read gives the read's error.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(readBlocks(pipeEnds[1], [](std::string_view) { return true; }), EBADF);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    // A file that never ends: going away stops the thread, which finishes
    // as cancelled (without the stop, the destructor would wait forever).
    std::atomic<int> result{-1};
    {
        FileLoad load(::open("/dev/zero", O_RDONLY | O_CLOEXEC), [](std::string_view) { return true; },
                      [&](int error) { result = error; });
        while (load.bytesRead() < (4u << 20))
            std::this_thread::yield();
    }
    EXPECT_EQ(result.load(), ECANCELED);
}
