#pragma once
#include <cstdint>
#include <string>

namespace kestova {

// What a file on disk looked like when a document last read or wrote it:
// enough to tell a change by another program from our own save (size,
// modification time to the nanosecond, and the file's identity, which an
// atomic replace changes).
struct DiskSnapshot {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t mtimeNsec = 0;

    bool operator==(const DiskSnapshot &) const = default;
};

// The file's state now; a missing or unreadable entry counts as absent.
DiskSnapshot takeSnapshot(const std::string &path);

enum class DiskChange {
    None,    // as we left it (or absent then and now)
    Changed, // other bytes, or a file where there was none
    Deleted, // gone since we read or wrote it
};

DiskChange compareSnapshots(const DiskSnapshot &known, const DiskSnapshot &now);

} // namespace kestova
