/*
 * Turns a compile's command line into a request to check an editor's text, and javac's printed
 * reply into marks and an error count. checkRequest walks the compile's words once, resolving
 * paths against the directory the compile runs in, and adds the class path last. checkResult needs
 * the same request again, because it picks messages by the request's file and warnings by its
 * options. Nothing is kept between calls.
 */
#include "checking/checkrules.h"

#include "build/javacoutput.h"
#include "files/caption.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kestova {
namespace {

// javac's options whose value is the next word.
constexpr std::array<std::string_view, 39> valuedOptions = {
    "--add-exports", "--add-modules", "--add-reads", "--boot-class-path", "-bootclasspath", "--class-path",
    "-classpath", "-cp", "-d", "--default-module-for-created-files", "-encoding", "-endorseddirs", "-extdirs",
    "-h", "--limit-modules", "--module", "-m", "--module-path", "-p", "--module-source-path", "--module-version",
    "--patch-module", "-processor", "--processor-module-path", "--processor-path", "-processorpath", "-profile",
    "--release", "-s", "--source", "-source", "--source-path", "-sourcepath", "--system", "--target", "-target",
    "--upgrade-module-path", "-Xmaxerrs", "-Xmaxwarns"};

// Only a whole word matches, so "-d" takes the next word while "-deprecation" and "-Xlint:all" do
// not.
bool takesValue(std::string_view option)
{
    return std::find(valuedOptions.begin(), valuedOptions.end(), option) != valuedOptions.end();
}

// The compile gives javac paths relative to where it runs; the helper runs
// elsewhere.
std::string absolute(std::string_view path, std::string_view directory)
{
    // An empty path stays empty instead of becoming the directory itself. "src" in "/w" and in
    // "/w/" both give "/w/src".
    if (path.empty() || path.front() == '/' || directory.empty())
        return std::string(path);
    return std::string(directory) + (directory.back() == '/' ? "" : "/") + std::string(path);
}

// Resolves each entry of a colon-separated list and drops the empty ones: in "/w", "a::/b" becomes
// "/w/a:/b".
std::string absolutePaths(std::string_view list, std::string_view directory)
{
    std::string result;
    std::size_t start = 0;
    for (;;) {
        // For the last entry find gives npos, which min turns into the list's size; that value
        // also ends the loop.
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) {
            if (!result.empty())
                result += ':';
            result += absolute(list.substr(start, end - start), directory);
        }
        if (end == list.size())
            return result;
        start = end + 1;
    }
}

} // namespace

std::string checkStatusText(std::size_t errors)
{
    if (errors == 0)
        return "Check: no errors";
    return "Check: " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
}

CheckRequest checkRequest(const CompileCommand &compile, std::string_view currentDirectory, std::string_view caption,
                          std::string text, const char *classPathVariable)
{
    const std::vector<std::string> &compileArgv = compile.argv;
    const std::string workingDirectory = compile.workingDirectory.empty()
                                             ? std::string(currentDirectory)
                                             : absolute(compile.workingDirectory, currentDirectory);
    CheckRequest request{absolute(caption, currentDirectory), {}, std::move(text), {}};
    std::optional<std::string> outputDirectory;
    std::optional<std::string> classPath;
    auto &options = request.options;
    const std::size_t end = compileArgv.size();
    // Word 0 is the compiler itself, so the options start at 1.
    for (std::size_t i = 1; i < end; ++i) {
        const std::string &word = compileArgv[i];
        // The source file, which the check names itself; the launcher's
        // own: JVM options and files of arguments.
        if (!word.starts_with("-") || word.starts_with("-J"))
            continue;
        std::string name;
        std::string value;
        // "--release=17" is split into name and value, but "-Akey=value", with its single dash, is
        // passed on whole. A valued option that is the last word has no value to take and is
        // passed on as it stands.
        if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        } else if (takesValue(word) && i + 1 < end) {
            name = word;
            // Stepping over the value here keeps the loop from reading it as a source file or as
            // another option.
            value = compileArgv[++i];
        } else {
            options.push_back(word);
            continue;
        }
        // Held back until all words are read, since a "-d" that belongs in front of it may still
        // follow. A later class path replaces an earlier one.
        if (name == "-classpath" || name == "-cp" || name == "--class-path") {
            classPath = absolutePaths(value, workingDirectory);
            continue;
        }
        if (name == "-d")
            value = *(outputDirectory = absolute(value, workingDirectory));
        else if (name == "-sourcepath" || name == "--source-path")
            value = absolutePaths(value, workingDirectory);
        else if (name == "-encoding")
            request.encoding = value;
        options.push_back(std::move(name));
        options.push_back(std::move(value));
    }
    if (!classPath)
        classPath = classPathVariable ? absolutePaths(classPathVariable, workingDirectory)
                                      : workingDirectory;
    // In "/w", "-d out -cp lib" ends as "-classpath /w/out:/w/lib". An empty class path leaves the
    // output directory alone, without a colon that would add an empty entry.
    if (outputDirectory)
        classPath = classPath->empty() ? *outputDirectory : *outputDirectory + ":" + *classPath;
    options.push_back("-classpath");
    options.push_back(std::move(*classPath));
    return request;
}

bool asksForWarnings(const std::vector<std::string> &options)
{
    // One asking option is enough, even with "-Xlint:none" beside it.
    return std::any_of(options.begin(), options.end(), [](const std::string &option) {
        return (option.starts_with("-Xlint") && option != "-Xlint:none") || option == "-deprecation" ||
               option == "-Werror";
    });
}

CheckResult checkResult(std::string_view printed, const CheckRequest &request)
{
    CheckResult result;
    JavacOutputParser parser(directoryPart(request.file));
    // Counts only errors without a message index, which the loop over messages() does not meet;
    // the others are left to that loop, so none is counted twice.
    const JavacOutputParser::LineSink count = [&](const OutputLine &line) {
        if (line.role == LineRole::Message && line.message < 0 && line.severity == Severity::Error)
            ++result.errors;
    };
    parser.feed(printed, count);
    parser.finish(count);
    const bool warnings = asksForWarnings(request.options);
    for (Diagnostic &message : parser.messages()) {
        // Two errors in the checked file, one in another file and one about no file make a count
        // of 3 and two marks.
        if (message.file != request.file || (message.severity == Severity::Warning && !warnings))
            continue;
        result.errors += message.severity == Severity::Error;
        result.marks.push_back(std::move(message));
    }
    return result;
}

} // namespace kestova
