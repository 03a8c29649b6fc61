#include "build/compilecommand.h"

#include "base/shellwords.h"
#include "files/caption.h"

namespace kestova {

CompileCommand compileCommand(const CompileOptions &options, std::string_view caption,
                              std::string_view currentDirectory, SourceEncoding encoding)
{
    CompileCommand command;
    command.workingDirectory = directoryPart(caption);
    std::string compiler = compilerFileName(options.javaPath);
    if (!command.workingDirectory.empty() && compiler.find('/') != std::string::npos && compiler.front() != '/')
        compiler = std::string(currentDirectory) + "/" + compiler;
    command.argv.push_back(std::move(compiler));
    for (auto &argument : compilerSwitchArguments(options.switches, options.directoryPath, options.classPath))
        command.argv.push_back(std::move(argument));
    for (auto &word : splitShellWords(options.moreSwitches))
        command.argv.push_back(std::move(word));
    command.argv.push_back("-encoding");
    command.argv.push_back(encoding == SourceEncoding::Utf8 ? "UTF-8" : "ISO-8859-1");
    const bool namesFromThere = command.workingDirectory.empty() || caption.front() == '/';
    command.argv.push_back(namesFromThere ? std::string(caption) : namePart(caption));
    command.shownName = QuoteIfSpaced(caption);
    command.shownCommand = shellCommandLine(command.argv);
    if (!command.workingDirectory.empty())
        command.shownCommand = "cd " + shellQuote(command.workingDirectory) + " && " + command.shownCommand;
    return command;
}

} // namespace kestova
