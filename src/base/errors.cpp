/*
 * Turns errno values into short user messages and settles the closing full stop for the error box.
 */
#include "base/errors.h"

#include <cerrno>

namespace kestova {

EInOutError::EInOutError(int err) : KvError(ioErrorMessage(err)), m_err(err) {}

std::string errorBoxText(const std::string &message)
{
    // The cast keeps non-ASCII bytes above '.' where char is signed; back() needs a non-empty
    // string.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ioErrorMessage(int err)
{
    switch (err) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Invalid filename";
    case EMFILE: return "Too many open files";
    case EACCES: return "File access denied";
    // Unlisted codes stay identifiable: 5 gives "I/O error 5".
    default: return "I/O error " + std::to_string(err);
    }
}

} // namespace kestova
