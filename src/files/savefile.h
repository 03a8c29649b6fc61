#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace kestova {

// Replaces the file at `path` with `data` so that a crash, a full disk or a
// refused write never leaves a half-written file.
//
// Normally the bytes go to a new file beside it, are flushed to disk, and
// only then renamed over the old one. The new file is private (0600) while
// its bytes go in; before the rename it takes the old file's owner and group,
// mode, access ACL and user attributes, or, for a file that did not exist,
// 0666 less the umask.
//
// Where a rename would lose something (the file has other hard links, or its
// owner, group, mode or attributes cannot be given to a new file) or the
// directory takes no new file, the bytes are written into the file itself,
// which keeps all it carries. A copy of the old bytes is kept meanwhile,
// beside the file when the directory takes one (private, named as the
// temporary files below but ending ".bak"; it stays should the program die
// while writing), else in memory; a write that fails puts the old bytes back.
//
// A symbolic link is followed, through a chain of them, and the file the last
// one names is replaced, or created when it does not exist. A save bigger than
// the process's file-size limit fails with EFBIG instead of ending the program.
// Returns the error of the first step that failed, or no error.
std::error_code saveFile(const std::string &path, std::string_view data);

// Removes the temporary files that saves of `path` left when the program
// saving them died: ours by their name, owned by this user, and held by no
// save still running.
void removeStaleTemporaries(const std::string &path);

} // namespace kestova
