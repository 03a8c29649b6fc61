#include "files/openfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {
namespace {

// Empty for a regular file.
std::string whatElse(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    const char *kind = S_ISDIR(mode)                     ? "a directory"
                       : S_ISFIFO(mode)                  ? "a named pipe (FIFO)"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                  ? "a socket"
                                                         : "a special file";
    return std::string("It is ") + kind + ", not a regular file.";
}

} // namespace

RegularFile::RegularFile(const std::string &path)
{
    // Looked at before opening, so a device is never even opened (opening
    // some has effects of its own); checked again on the descriptor, in case
    // the name was swapped in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        m_refusal = whatElse(st.st_mode);
    if (m_refusal.empty()) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        if (::fstat(m_fd, &st) != 0) {
            m_error = errno;
        } else if (m_refusal = whatElse(st.st_mode); m_refusal.empty()) {
            m_size = st.st_size;
            if (::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) == 0)
                return;
            m_error = errno;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_refusal.empty())
        m_error = EINVAL;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace kestova
