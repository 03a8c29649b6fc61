/*
 * Builds the argument list, working directory and pasteable text of one javac run. Both public
 * builders begin with commandBefore, which lays down the compiler, the switches, the user's extra
 * words and the encoding. They then add the source names, and finish adds the source path and
 * writes the shown text. A long list of names goes into an ArgumentFile instead, whose temporary
 * file is unlinked when the last copy of the command lets go of it.
 */
#include "build/compilecommand.h"

#include "base/errors.h"
#include "base/shellwords.h"
#include "files/caption.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kestova {

namespace {

bool namesSourcePath(const std::vector<std::string> &argv)
{
    return std::any_of(argv.begin(), argv.end(), [](const std::string &word) {
        return word == "-sourcepath" || word == "--source-path" || word.starts_with("--source-path=");
    });
}

// The compiler and the user's switches, then what this program adds; the
// caller puts the files and the source path after them.
CompileCommand commandBefore(const CompileOptions &options, std::string_view shownName, const std::string &root,
                             std::string_view currentDirectory, SourceEncoding encoding)
{
    CompileCommand command;
    command.workingDirectory = root;
    std::string compiler = compilerFileName(options.javaPath);
    // A bare name is left for the PATH search. A relative path such as jdk/bin/javac would be
    // looked up from the source root, so it is made absolute first.
    if (compiler.find('/') != std::string::npos && compiler.front() != '/')
        compiler = std::string(currentDirectory) + "/" + compiler;
    command.argv.push_back(std::move(compiler));
    for (auto &argument : compilerSwitchArguments(options.switches, options.directoryPath, options.classPath))
        command.argv.push_back(std::move(argument));
    for (auto &word : splitShellWords(options.moreSwitches))
        command.argv.push_back(std::move(word));
    command.argv.push_back("-encoding");
    command.argv.push_back(encoding == SourceEncoding::Utf8 ? "UTF-8" : "ISO-8859-1");
    command.shownName = QuoteIfSpaced(shownName);
    return command;
}

// Has to come last: it looks for a source path among the words already there, and a word added
// afterwards would be absent from shownCommand.
void finish(CompileCommand &command, const std::string &root)
{
    if (!namesSourcePath(command.argv)) {
        command.argv.push_back("-sourcepath");
        // javac splits a path at ':'; a root holding one is named from
        // itself, where javac runs.
        command.argv.push_back(root.find(':') == std::string::npos ? root : ".");
    }
    command.shownCommand = "cd " + shellQuote(command.workingDirectory) + " && " + shellCommandLine(command.argv);
}

// A word of an argument file: in double quotes, with a backslash before
// each backslash and quote, so blanks, quotes and '#' stay in the name.
std::string argumentFileWord(const std::string &word)
{
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"\n";
}

} // namespace

ArgumentFile::ArgumentFile(const std::vector<std::string> &arguments)
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkostemp overwrites the six X in place, so name then holds
    // the real path.
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestova-files-XXXXXX";
    // mkstemp makes the file ours alone (mode 0600) and opens it close-on-exec.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw KvError("Cannot create the list of files " + name + ": " + std::strerror(errno));
    // Set before writing, since remove() works from m_name. A constructor that throws gets no
    // destructor call, so the failure paths below must call remove() themselves.
    m_name = name;
    std::string text;
    for (const std::string &argument : arguments)
        text += argumentFileWord(argument);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, because close and unlink may change errno.
            const int error = errno;
            ::close(fd);
            remove();
            throw KvError("Cannot write the list of files " + name + ": " + std::strerror(error));
        }
        // write may take only part of the text; the loop goes on with what is left.
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // A write error may surface only at close, so a failure here also discards the file.
    if (::close(fd) != 0) {
        const int error = errno;
        remove();
        throw KvError("Cannot write the list of files " + name + ": " + std::strerror(error));
    }
}

ArgumentFile::~ArgumentFile()
{
    remove();
}

void ArgumentFile::remove()
{
    if (!m_name.empty())
        ::unlink(m_name.c_str());
    // With the name cleared, a second call, such as the destructor's after an explicit remove(),
    // does nothing.
    m_name.clear();
}

CompileCommand compileCommand(const CompileOptions &options, std::string_view caption, const SourceRoot &root,
                              std::string_view currentDirectory, SourceEncoding encoding)
{
    CompileCommand command = commandBefore(options, caption, root.root, currentDirectory, encoding);
    // The caption must not be empty, since its first character is read.
    command.argv.push_back(caption.front() == '/' ? std::string(caption) : root.fromRoot);
    finish(command, root.root);
    return command;
}

CompileCommand compileAllCommand(const CompileOptions &options, const std::string &root,
                                 const std::vector<std::string> &files, std::string_view currentDirectory,
                                 SourceEncoding encoding)
{
    CompileCommand command = commandBefore(options, root, root, currentDirectory, encoding);
    std::vector<std::string> names;
    std::size_t length = 0;
    for (const std::string &file : files) {
        // Works on the text alone, without touching the disk: under root /src/app,
        // /src/app/a/B.java becomes a/B.java.
        names.push_back(std::filesystem::path(file).lexically_relative(root).native());
        // One more byte per name for its separator, so a/B.java counts 9.
        length += names.back().size() + 1;
    }
    // Exactly 65536 bytes still go on the command line; one more moves the whole list to the file.
    if (length > argumentFileAbove) {
        command.argumentFile = std::make_shared<ArgumentFile>(names);
        command.argv.push_back("@" + command.argumentFile->name());
    } else {
        command.argv.insert(command.argv.end(), names.begin(), names.end());
    }
    finish(command, root);
    return command;
}

} // namespace kestova
