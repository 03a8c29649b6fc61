#include "files/disksnapshot.h"

#include <sys/stat.h>

namespace kestova {

DiskSnapshot takeSnapshot(const std::string &path)
{
    struct stat st {};
    // A link counts by the file it names: that is what a save replaces.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    return {true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

DiskChange compareSnapshots(const DiskSnapshot &known, const DiskSnapshot &now)
{
    if (known == now)
        return DiskChange::None;
    return known.exists && !now.exists ? DiskChange::Deleted : DiskChange::Changed;
}

} // namespace kestova
