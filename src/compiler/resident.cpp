#include "compiler/resident.h"

#include "run/runplan.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {
namespace fs = std::filesystem;

std::optional<std::string> jdkJava(const std::string &compiler, std::string_view pathVariable)
{
    const auto found = findProgram(compiler, pathVariable);
    if (!found)
        return std::nullopt;
    std::error_code error;
    const fs::path javac = fs::canonical(*found, error);
    if (error || javac.filename() != "javac")
        return std::nullopt;
    const fs::path bin = javac.parent_path();
    const fs::path java = bin / "java";
    struct stat st {};
    if (::stat(java.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(java.c_str(), X_OK) != 0 ||
        !fs::is_regular_file(bin.parent_path() / "lib" / "modules", error))
        return std::nullopt;
    return java.string();
}

std::vector<std::string> compilerHelperCommand(const std::string &java, const std::string &jar)
{
    // The client compiler alone: the helper starts sooner and stays smaller
    // (about 100 MB, a tenth more after a hundred compiles, against half as
    // much again with the optimising one), for a compile a few ms slower.
    std::vector<std::string> command{java, "-Xmx256m", "-XX:+UseSerialGC", "-Xshare:auto", "-XX:TieredStopAtLevel=1"};
    for (const char *package : {"api", "file", "main", "util"}) {
        command.push_back("--add-exports");
        command.push_back(std::string("jdk.compiler/com.sun.tools.javac.") + package + "=ALL-UNNAMED");
    }
    command.insert(command.end(), {"-cp", jar, "io.kestova.compiler.Main"});
    return command;
}

JvmLocale environmentLocale()
{
    // The JVM sets its locale from the environment as a whole: a name that
    // is not installed leaves it in "C" for every category.
    locale_t locale = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        return {"C", "ANSI_X3.4-1968"};
    JvmLocale result;
    result.codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char *value = std::getenv(name); value && *value) {
            result.messages = value;
            break;
        }
    if (result.messages.empty())
        result.messages = "C";
    return result;
}

bool helperRunsExactly(const std::vector<std::string> &arguments)
{
    for (const char *variable : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"})
        if (std::getenv(variable))
            return false;
    for (const auto &argument : arguments)
        if (argument.starts_with("-J"))
            return false;
    return true;
}

std::vector<std::string> compileFields(const std::vector<std::string> &arguments, const std::string &workingDirectory,
                                       const JvmLocale &locale)
{
    std::vector<std::string> fields{workingDirectory, locale.messages, locale.codeset};
    fields.insert(fields.end(), arguments.begin(), arguments.end());
    return fields;
}

} // namespace kestova
