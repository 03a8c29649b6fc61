/*
 * Turns the program's arguments into one CommandLine in a single pass from left to right. Help and
 * version return at once, while a refusal is only recorded, so that a --help or --version further
 * on can still win over it.
 */
#include "app/cmdline.h"

namespace kestova {
namespace {

const char helpText[] =
    "Usage: kestova [FILE]\n"
    "       kestova -- FILE\n"
    "Edit Java sources and HTML pages, compile them with javac and run them.\n"
    "\n"
    "  FILE       open FILE in an editor window at start\n"
    "  --         take what follows as a file name, even when it starts with '-'\n"
    "             (or write it as ./-NAME)\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The settings are kept in $XDG_CONFIG_HOME/TOLVANE.INI, or in\n"
    "$HOME/.config/TOLVANE.INI when XDG_CONFIG_HOME is not set.\n";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments, const std::string &version)
{
    CommandLine result;
    bool namesOnly = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (!namesOnly && argument == "--help")
            return {CommandLine::Action::Help, {}, helpText};
        if (!namesOnly && argument == "--version")
            return {CommandLine::Action::Version, {}, "kestova " + version + "\n"};
        if (!namesOnly && argument == "--") {
            namesOnly = true;
        } else if (!namesOnly && argument.size() > 1 && argument.front() == '-') {
            // Only the first unknown option is reported. Replacing the whole result also drops a
            // file taken before it, and the test for Start below then keeps later names out.
            if (result.action == CommandLine::Action::Start)
                result = {CommandLine::Action::Refuse, {},
                          "kestova: unknown option " + argument + "\nTry 'kestova --help' for more.\n"};
        } else if (result.file.empty() && result.action == CommandLine::Action::Start) {
            // With `kestova A.java B.java` A.java is taken and B.java is passed over.
            result.file = argument;
        }
    }
    return result;
}

} // namespace kestova
