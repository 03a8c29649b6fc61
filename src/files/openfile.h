#pragma once
#include <string>

namespace kestova {

// A file opened for reading only if it is a regular file. Anything else (a
// directory, a FIFO, a device, a socket) is refused at once: it is opened
// without blocking, so a FIFO with no writer cannot hang the caller, and
// never read, so a device cannot feed it without end.
class RegularFile {
public:
    explicit RegularFile(const std::string &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, in blocking mode; owned by this object until released.
    int fd() const { return m_fd; }
    // Hands the descriptor over to the caller, who closes it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // The size when it was opened.
    long long size() const { return m_size; }
    // When not open: the errno of the failed step (EINVAL for something
    // that is not a regular file) ...
    int error() const { return m_error; }
    // ... and, for something that is not a regular file, a sentence for
    // the user saying what it is instead; empty otherwise.
    const std::string &refusal() const { return m_refusal; }

private:
    int m_fd = -1;
    long long m_size = 0;
    int m_error = 0;
    std::string m_refusal;
};

} // namespace kestova
