#pragma once
#include "diagnostic.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestova {

// Messages numbered in the order they came, kept in the batches they came
// in: a batch parsed on another thread joins as it is, so thousands of
// messages are not moved one by one on the thread that shows them. A batch
// may begin with newer states of messages already held (a message grows as
// its further lines arrive); the newest state is the one seen.
class MessageStore {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Diagnostic &operator[](std::size_t index) const;
    // Throws std::out_of_range past the end.
    const Diagnostic &at(std::size_t index) const;

    void push_back(Diagnostic message);
    // The messages numbered from `first` on, up to the last held or beyond
    // it; throws std::invalid_argument for any other batch.
    void append(std::size_t first, std::vector<Diagnostic> messages);

private:
    std::vector<std::vector<Diagnostic>> m_batches;
    std::vector<std::size_t> m_firsts; // per batch, the number of its first message
    std::size_t m_size = 0;
};

// A message about a source file, by its number and the line it points at
// (one-based): what the file's editor needs to mark it.
struct MessageAt {
    std::size_t index;
    long line;
};

// A file and the messages about it that came one after another.
struct FileRun {
    std::string file;
    std::vector<MessageAt> messages;
};

// Messages grouped by file as they come, in runs: javac reports file by
// file, so one look-up of a file's editor serves thousands of messages, and
// nobody walks all the messages to group them again.
class FileRuns {
public:
    // A message numbered after all those added so far.
    void add(std::size_t index, const std::string &file, long line);
    // Runs of messages numbered after these, moved over as they are: the
    // next run may go on with the last one's file.
    void join(FileRuns more);
    const std::vector<FileRun> &runs() const { return m_runs; }

private:
    std::vector<FileRun> m_runs;
};

} // namespace kestova
