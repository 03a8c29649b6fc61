#pragma once
// The errors the program reports to the user, and the texts its error box
// shows.
#include <stdexcept>
#include <string>

namespace kestova {

// A failure whose message is meant for the user as it stands.
class KvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path named something other than a regular file; the message says what.
class NotRegularFileError : public KvError {
public:
    using KvError::KvError;
};

// The compiler process could not be created.
class EkvExecFileGeneralFailure : public KvError {
public:
    EkvExecFileGeneralFailure() : KvError("CreateProcess failed") {}
};

// A directory change failed; carries the message the error box shows.
class EInOutError : public KvError {
public:
    explicit EInOutError(int err);
    int errorCode() const { return m_err; }

private:
    int m_err;
};

// The error box adds a full stop after a message that ends in a character
// sorting above '.', so "CreateProcess failed" reads "CreateProcess failed.".
std::string errorBoxText(const std::string &message);

// The message for a failed change of directory, by errno.
std::string ioErrorMessage(int err);

} // namespace kestova
