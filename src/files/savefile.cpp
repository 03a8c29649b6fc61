#include "files/savefile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// The file a save really replaces: the target of a symbolic link, else the path.
std::string resolveTarget(const std::string &path)
{
    char buf[PATH_MAX];
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), buf))
        return buf;
    return path;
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

} // namespace

std::error_code writeFileAtomically(const std::string &path, std::string_view data)
{
    const std::string target = resolveTarget(path);
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return {EISDIR, std::generic_category()};

    std::random_device rd;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = dir + "." + base + "." + std::to_string(rd()) + ".tmp";
        // Private from the start: others may read the text only once it
        // is in place, if the final mode lets them.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return lastError();
    }
    if (fd < 0)
        return {EEXIST, std::generic_category()};

    std::error_code ec;
    const mode_t mode = existed ? old.st_mode & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0)
        ec = lastError();
    if (::close(fd) != 0 && !ec)
        ec = lastError();
    if (!ec && ::rename(temp.c_str(), target.c_str()) != 0)
        ec = lastError();
    if (ec) {
        ::unlink(temp.c_str());
        return ec;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

} // namespace kestova
