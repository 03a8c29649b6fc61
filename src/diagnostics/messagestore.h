#pragma once
#include "diagnostics/diagnostic.h"

#include <cstddef>
#include <cstdint>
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
// its further lines arrive); the newest state is the one seen. For one
// thread at a time, reading included.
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
    void append(std::size_t first, PackedMessages messages);

private:
    struct Batch {
        PackedMessages packed; // until it is unpacked into messages
        std::vector<Diagnostic> messages;
    };
    // The batch's messages, unpacked now if they were not yet.
    std::vector<Diagnostic> &unpacked(std::size_t batch) const;

    mutable std::vector<Batch> m_batches;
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
