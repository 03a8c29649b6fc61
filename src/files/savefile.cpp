#include "files/savefile.h"

#include "files/fileload.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace kestova {
namespace {

std::error_code errorOf(int error) { return {error, std::generic_category()}; }
std::error_code lastError() { return errorOf(errno); }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes, saying whether the close failed (a delayed write error shows here).
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

// The name a save writes: the file that the last of a chain of links names,
// which need not exist yet; else `path` itself.
std::error_code resolveTarget(const std::string &path, std::string &target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {};
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0)
            return lastError();
        if (n == sizeof link)
            return errorOf(ENAMETOOLONG);
        const std::string_view named(link, static_cast<std::size_t>(n));
        const auto slash = target.rfind('/');
        target = named.front() == '/' || slash == std::string::npos
                     ? std::string(named)
                     : target.substr(0, slash + 1) + std::string(named);
    }
    return errorOf(ELOOP);
}

// Where a file lies and how the files a save makes beside it are named:
// ".NAME.<16 hex digits>.tmp", the name cut short so that even a file whose
// own name fills the file system's limit gets a temporary one.
struct Place {
    explicit Place(const std::string &target)
    {
        const auto slash = target.rfind('/');
        dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        std::size_t kept = std::min<std::size_t>(base.size(), 100);
        // Never in the middle of a UTF-8 sequence, so the name still shows.
        while (kept > 0 && kept < base.size() && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80)
            --kept;
        prefix = "." + base.substr(0, kept) + ".";
    }
    bool isOurs(std::string_view name, std::string_view suffix) const
    {
        if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
            return false;
        const std::string_view digits = name.substr(prefix.size(), 16);
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }
    std::string dir;    // up to and with the last "/"; empty for a bare name
    std::string prefix;
};

constexpr std::string_view kTemporary = ".tmp";
constexpr std::string_view kBackup = ".bak";

// A new private file beside the target, locked for as long as it is open, so
// that a sweep can tell one in use from one left by a save that died.
std::error_code createPrivate(const Place &place, std::string_view suffix, std::string &name, Fd &fd)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%08x%08x", random(), random());
        name = place.dir + place.prefix + digits + std::string(suffix);
        fd.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return lastError();
        }
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        // A sweep that took the name away before our lock came: another name.
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0)
            return {};
    }
    fd.reset();
    return errorOf(EEXIST);
}

void sweep(const Place &place)
{
    DIR *dir = ::opendir(place.dir.empty() ? "." : place.dir.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!place.isOurs(entry->d_name, kTemporary))
            continue;
        const std::string name = place.dir + entry->d_name;
        Fd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {}, named {};
        // Ours, held by no save, and still the file of that name.
        if (fd.get() >= 0 && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            held.st_uid == ::geteuid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(name.c_str());
    }
    ::closedir(dir);
}

// The mode a new file gets: 0666 less the process's umask. Read from /proc
// because umask() can only be asked by changing it, which would race with
// other threads creating files; when it cannot be read, the file stays private.
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0600;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Calls `get` (a listxattr or getxattr on a buffer and its size) until the
// buffer holds all, in case the value grew in between.
template <class Get>
std::optional<std::string> sized(Get get)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = get(value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

bool isUserAttribute(std::string_view name) { return name.starts_with("user."); }
bool isAccessAcl(std::string_view name) { return name == "system.posix_acl_access"; }

// Gives `fd` those of `target`'s extended attributes that `wanted` names;
// false when one of them cannot be read or given.
bool copyAttributes(const std::string &target, int fd, bool (*wanted)(std::string_view))
{
    const auto names = sized([&](char *buf, std::size_t size) { return ::listxattr(target.c_str(), buf, size); });
    if (!names)
        return errno == ENOTSUP; // a file system without them has none to keep
    for (const char *name = names->c_str(); name < names->c_str() + names->size(); name += std::strlen(name) + 1) {
        if (!wanted(name))
            continue;
        const auto value =
            sized([&](char *buf, std::size_t size) { return ::getxattr(target.c_str(), name, buf, size); });
        if (!value || ::fsetxattr(fd, name, value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Fills the new file `fd` and gives it what the old file (`old`, none for a
// new one) carried. Nothing when that cannot be kept: the save must then go
// into the old file itself.
std::optional<std::error_code> fillTemporary(int fd, const std::string &target, const struct stat *old,
                                             std::string_view data)
{
    struct stat st {};
    if (old) {
        // Known before the bytes go in, so a refusal costs no writing.
        if (::fstat(fd, &st) != 0 || ((st.st_uid != old->st_uid || st.st_gid != old->st_gid) &&
                                      ::fchown(fd, old->st_uid, old->st_gid) != 0))
            return std::nullopt;
        if (!copyAttributes(target, fd, isUserAttribute))
            return std::nullopt;
    }
    // Private until every byte is in: a save that dies leaves nothing
    // readable to others behind.
    if (!writeAll(fd, data) || ::fsync(fd) != 0)
        return lastError();
    const mode_t mode = old ? old->st_mode & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0)
        return old ? std::nullopt : std::optional(lastError());
    if (old && (!copyAttributes(target, fd, isAccessAcl) || ::fstat(fd, &st) != 0 || (st.st_mode & 07777) != mode))
        return std::nullopt; // a set-group-ID bit the kernel dropped, say
    return std::error_code();
}

bool rewrite(int fd, std::string_view data)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, data) &&
           ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
}

// Writes `data` into the file itself, which keeps its links, owner, mode and
// attributes. The old bytes are copied first and put back should the write fail.
std::error_code writeInPlace(const std::string &target, const Place &place, std::string_view data)
{
    Fd file(::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return lastError();
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return lastError();
    if (!S_ISREG(st.st_mode))
        return errorOf(EINVAL);

    // The copy goes beside the file when the directory takes one (it then
    // outlives a crash), else into memory.
    std::string backupName, inMemory;
    Fd backup;
    if (!createPrivate(place, kBackup, backupName, backup)) {
        const bool copied = readBlocks(file.get(), [&](std::string_view block) {
                                return writeAll(backup.get(), block);
                            }) == 0 && ::fsync(backup.get()) == 0;
        if (!copied) {
            ::unlink(backupName.c_str());
            backup.reset();
        }
    }
    if (backup.get() < 0) {
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            return lastError();
        inMemory.reserve(static_cast<std::size_t>(st.st_size));
        if (const int error = readBlocks(file.get(), [&](std::string_view block) {
                inMemory.append(block);
                return true;
            }))
            return errorOf(error);
    }

    if (rewrite(file.get(), data)) {
        if (backup.get() >= 0)
            ::unlink(backupName.c_str());
        return {};
    }
    const std::error_code failed = lastError();
    bool restored;
    if (backup.get() >= 0) {
        int copyError = 0;
        restored = ::lseek(backup.get(), 0, SEEK_SET) == 0 && ::lseek(file.get(), 0, SEEK_SET) == 0 &&
                   readBlocks(backup.get(), [&](std::string_view block) {
                       if (writeAll(file.get(), block))
                           return true;
                       copyError = errno;
                       return false;
                   }) == 0 &&
                   copyError == 0 && ::ftruncate(file.get(), st.st_size) == 0 && ::fsync(file.get()) == 0;
        // Kept when the old bytes could not go back: it is all that is left of them.
        if (restored)
            ::unlink(backupName.c_str());
    } else {
        rewrite(file.get(), inMemory);
    }
    return failed;
}

} // namespace

std::error_code saveFile(const std::string &path, std::string_view data)
{
    // Past the file-size limit a write raises SIGXFSZ, which would end the
    // program; ignored, the write fails with EFBIG instead. Programs we start
    // get every signal's default back.
    std::signal(SIGXFSZ, SIG_IGN);

    std::string target;
    if (const std::error_code ec = resolveTarget(path, target))
        return ec;
    const Place place(target);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return errorOf(EISDIR);
    sweep(place);
    // A new file would leave the other names with the old text.
    if (existed && old.st_nlink > 1)
        return writeInPlace(target, place, data);

    std::string temp;
    Fd fd;
    if (const std::error_code ec = createPrivate(place, kTemporary, temp, fd)) {
        // A directory that takes no new file may still hold a file we may write.
        if (existed && (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted))
            return writeInPlace(target, place, data);
        return ec;
    }
    const auto filled = fillTemporary(fd.get(), target, existed ? &old : nullptr, data);
    // Renamed while still locked, so no sweep can take it away first.
    std::error_code ec = filled.value_or(std::error_code());
    if (filled && !ec && ::rename(temp.c_str(), target.c_str()) != 0)
        ec = lastError();
    if (!filled || ec) {
        ::unlink(temp.c_str());
        fd.reset();
        return filled ? ec : writeInPlace(target, place, data);
    }
    if (!fd.close())
        return lastError();
    // Make the rename itself durable.
    const Fd dir(::open(place.dir.empty() ? "." : place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

void removeStaleTemporaries(const std::string &path)
{
    std::string target;
    if (!resolveTarget(path, target))
        sweep(Place(target));
}

} // namespace kestova
