#include "run/outsideprograms.h"

#include "files/caption.h"
#include "base/errors.h"
#include "output/process.h"
#include "run/runplan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {
namespace {

// Keeps the terminal window open after the program ends, so its output can
// be read. The program and its arguments reach the script as positional
// parameters ("$@"), never as script text: no file name or field text is
// ever read as shell syntax.
constexpr const char *holdScript =
    "\"$@\"; printf '\\n%s' 'Press Enter to close this window.'; read -r line";

// An executable file called `name` in one of PATH's directories. Relative
// entries are passed over: they name another place once the document's
// directory is current, and no terminal may be picked up from there.
std::string findOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    for (;;) {
        const auto colon = dirs.find(':');
        const auto dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = std::string(dir) + "/" + name;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

// A console program gets a window of its own to print to and read from.
// Every terminal Debian's x-terminal-emulator can name takes -e followed by
// the program and its arguments, as xterm does.
std::vector<std::string> inTerminalWindow(std::vector<std::string> command)
{
    std::string terminal = findOnPath("x-terminal-emulator");
    if (terminal.empty())
        terminal = findOnPath("xterm");
    if (terminal.empty())
        return command;
    std::vector<std::string> argv{terminal, "-e", "/bin/sh", "-c", holdScript, "sh"};
    argv.insert(argv.end(), std::make_move_iterator(command.begin()), std::make_move_iterator(command.end()));
    return argv;
}

// Started from an argument vector, never through a shell, so the words
// arrive exactly as given. Nobody waits for it; a failed start is not
// reported.
void startAndForget(const std::vector<std::string> &argv, const SpawnOptions &options = {})
{
    reapInBackground(spawnProcess(argv, options));
}

// Why `dir` cannot be entered, as entering it would say; 0 when it can.
int directoryError(const std::string &dir)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return ::access(dir.c_str(), X_OK) == 0 ? 0 : errno;
}

// Starts argv with `dir` as its working directory. Returns 0, or why `dir`
// cannot be entered, and then nothing has started.
[[nodiscard]] int startIn(const std::string &dir, const std::vector<std::string> &argv)
{
    if (const int err = directoryError(dir))
        return err;
    SpawnOptions options;
    options.workingDirectory = dir;
    startAndForget(argv, options);
    return 0;
}

} // namespace

void startInterpreter(std::string_view interpreterField, std::string_view caption, std::string_view compilerDirectory)
{
    const std::string dir = directoryPart(caption);
    if (const int err = directoryError(dir))
        throw EInOutError(err);
    std::vector<std::string> command = splitShellWords(interpreterField);
    // An empty field means the launcher Run in Output Window would take.
    if (command.empty()) {
        const char *path = std::getenv("PATH");
        command = javaLauncher("", compilerDirectory, path ? path : "");
    }
    command.push_back(className(caption));
    if (const int err = startIn(dir, inTerminalWindow(std::move(command))))
        throw EInOutError(err);
}

void startBrowser(std::string_view browserField, std::string_view caption)
{
    // The browser starts in the document's directory, where a relative name
    // would be looked for a second time below it: it gets the whole path.
    std::string page(caption);
    if (!page.empty() && page.front() != '/') {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (!ec)
            page = (cwd / page).string();
    }
    const std::vector<std::string> argv{std::string(browserField), page};
    const std::string dir = directoryPart(caption);
    if (dir.empty()) {
        startAndForget(argv);
        return;
    }
    // The browser's fate is its own: a directory that cannot be entered
    // means it does not start, and that is not reported either.
    static_cast<void>(startIn(dir, argv));
}

} // namespace kestova
