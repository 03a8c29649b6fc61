#pragma once
#include "diagnostics/diagnostic.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// Messages packed as a parser makes them on its thread: their texts side by
// side in one buffer and each file's name once. Two allocations for each of
// thousands of messages showed in that thread's time, and so in the time a
// compile's output takes to show. The last message may still grow.
class PackedMessages {
public:
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // The message unpacked.
    Diagnostic operator[](std::size_t index) const;
    // All of them unpacked.
    std::vector<Diagnostic> unpack() const;

    void push_back(const Diagnostic &message);
    void add(Severity severity, std::string_view file, long line, std::string_view text);
    // Of the last message.
    Severity lastSeverity() const { return m_entries.back().severity; }
    const std::string &lastFile() const { return m_files[m_entries.back().file]; }
    void setLastColumn(long column) { m_entries.back().column = column; }
    // Adds to the last message's text, which is kept to `limit` bytes.
    void appendToLast(std::string_view text, std::size_t limit);
    // Room for as many messages and text bytes as these hold.
    void reserveLike(const PackedMessages &other);

private:
    struct Entry {
        Severity severity;
        std::uint32_t file; // in m_files
        long line;
        long column;
        std::size_t textEnd; // in m_texts; the text begins where the one before ends
    };
    std::size_t textBegin(std::size_t index) const { return index == 0 ? 0 : m_entries[index - 1].textEnd; }

    std::vector<Entry> m_entries;
    std::vector<std::string> m_files;
    std::string m_texts;
};

// Messages numbered in the order they came, kept in the batches they came
// in: a batch parsed on another thread joins as it is, so thousands of
// messages are not moved one by one on the thread that shows them, and a
// packed batch is unpacked when one of its messages is first read. A batch
// may begin with newer states of messages already held (a message grows as
// its further lines arrive); the newest state is the one seen. The oldest
// messages can be dropped; the others keep their numbers. For one thread at
// a time, reading included.
class MessageStore {
public:
    // One more than the number of the last message; those held are first()
    // to size() - 1.
    std::size_t size() const { return m_size; }
    std::size_t first() const { return m_first; }
    bool empty() const { return m_size == m_first; }
    const Diagnostic &operator[](std::size_t index) const;
    // Throws std::out_of_range for a message not held.
    const Diagnostic &at(std::size_t index) const;

    void push_back(Diagnostic message);
    // The messages numbered from `first` on, up to the last held or beyond
    // it; throws std::invalid_argument for any other batch.
    void append(std::size_t first, PackedMessages messages);
    // The messages numbered below `number` go. Of those pushed one by one,
    // fewer than a batch may still take room.
    void dropBefore(std::size_t number);

private:
    struct Batch {
        PackedMessages packed; // until it is unpacked into messages
        std::vector<Diagnostic> messages;
    };
    // The batch's messages, unpacked now if they were not yet.
    std::vector<Diagnostic> &unpacked(std::size_t batch) const;

    static constexpr std::size_t batchSize = 1024;

    mutable std::deque<Batch> m_batches;
    std::deque<std::size_t> m_firsts; // per batch, the number of its first message
    std::size_t m_size = 0;
    std::size_t m_first = 0;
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
// nobody walks all the messages to group them again. A run holds a bounded
// number of messages; the next run may go on with the same file.
class FileRuns {
public:
    // A message numbered after all those added so far.
    void add(std::size_t index, const std::string &file, long line);
    // Runs of messages numbered after these, moved over as they are.
    void join(FileRuns more);
    const std::deque<FileRun> &runs() const { return m_runs; }
    // The messages numbered below `number` go.
    void dropBefore(std::size_t number);

private:
    static constexpr std::size_t runSize = 1024;

    std::deque<FileRun> m_runs;
};

} // namespace kestova
