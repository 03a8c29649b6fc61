#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace kestova {

// Replaces the file at `path` with `data` so that a crash, a full disk or a
// refused write never leaves a half-written file: the bytes go to a new file
// beside it, are flushed to disk, and only then renamed over the old one.
// A symbolic link is followed, and the file it names is replaced; an existing
// file's permission bits are kept, a new file gets 0666 less the umask. The
// new file is private when made and takes that mode before its first byte,
// so others never read text the final mode would not show them. Returns the error of the first step that
// failed, or no error.
std::error_code writeFileAtomically(const std::string &path, std::string_view data);

} // namespace kestova
