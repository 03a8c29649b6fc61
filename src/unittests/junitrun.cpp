/*
 * Works out what a test run starts: which classes, on which class path, and with which arguments
 * for the JUnit console launcher. chooseTests scans the active source for test annotations and
 * selects its class, or else falls back to the test-named files under its source root. planJUnit
 * joins a class list with the java launcher and paths of an ordinary run, and junitArgv turns the
 * command into arguments. Sources are scanned as bytes, not parsed; the scan only steps over
 * comments and literals.
 */
#include "unittests/junitrun.h"

#include "run/runplan.h"
#include "run/sourceroot.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kestova {
namespace {

bool isIdentifierByte(char c)
{
    // Made unsigned so that bytes from 0x80 up compare as such. They count as part of a name,
    // since UTF-8 writes letters outside ASCII with them.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

// Where the literal or comment starting at `at` ends (one past it); `at`
// itself when none starts there.
std::size_t skipNonCode(std::string_view text, std::size_t at)
{
    const auto rest = text.substr(at);
    if (rest.starts_with("//")) {
        const auto end = text.find('\n', at);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (rest.starts_with("/*")) {
        const auto end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    // Tested before the single quote mark: otherwise the first two marks would pass for an empty
    // string and the third would open another.
    if (rest.starts_with("\"\"\"")) {
        for (std::size_t i = at + 3; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text.substr(i).starts_with("\"\"\""))
                return i + 3;
        }
        return text.size();
    }
    if (rest.starts_with("\"") || rest.starts_with("'")) {
        const char quote = text[at];
        // These literals cannot span lines, so a line break ends one left open and the rest of the
        // source is still scanned. The byte after a backslash is skipped, so an escaped quote does
        // not close the literal.
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == quote || text[i] == '\n')
                return i + 1;
        }
        return text.size();
    }
    return at;
}

} // namespace

std::string junitJar(std::string_view setting)
{
    return std::string(setting.empty() ? defaultJUnitJar : setting);
}

bool declaresTests(std::string_view source)
{
    static constexpr std::array<std::string_view, 5> annotations = {"Test", "ParameterizedTest", "RepeatedTest",
                                                                    "TestFactory", "TestTemplate"};
    for (std::size_t i = 0; i < source.size();) {
        if (const std::size_t past = skipNonCode(source, i); past != i) {
            i = past;
            continue;
        }
        if (source[i] != '@') {
            ++i;
            continue;
        }
        // The annotation's name, qualified or not, with blanks allowed
        // around its dots as Java allows them.
        std::size_t j = i + 1;
        std::string last;
        for (;;) {
            while (j < source.size() && (source[j] == ' ' || source[j] == '\t' || source[j] == '\n' || source[j] == '\r'))
                ++j;
            const std::size_t start = j;
            while (j < source.size() && isIdentifierByte(source[j]))
                ++j;
            // Each turn overwrites the part before, so "@org.junit.jupiter.api.Test" ends with
            // "Test". The whole name is compared below, so "@Testable" does not match.
            last.assign(source.substr(start, j - start));
            std::size_t k = j;
            while (k < source.size() && (source[k] == ' ' || source[k] == '\t' || source[k] == '\n' || source[k] == '\r'))
                ++k;
            if (last.empty() || k >= source.size() || source[k] != '.')
                break;
            j = k + 1;
        }
        if (std::find(annotations.begin(), annotations.end(), last) != annotations.end())
            return true;
        i = std::max(j, i + 1);
    }
    return false;
}

bool isTestFileName(std::string_view fileName)
{
    const std::string_view name = fileName.substr(fileName.rfind('/') + 1);
    for (const std::string_view end : {std::string_view("Test.java"), std::string_view("Tests.java")})
        if (name.size() > end.size() && name.ends_with(end))
            return true;
    return false;
}

std::string testClassName(std::string_view fileName, std::string_view source)
{
    std::string_view name = fileName.substr(fileName.rfind('/') + 1);
    if (name.ends_with(".java"))
        name.remove_suffix(5);
    const std::string package = declaredPackage(source);
    return package.empty() ? std::string(name) : package + "." + std::string(name);
}

std::vector<std::string> testClassesOf(const std::vector<std::string> &files)
{
    std::vector<std::string> classes;
    for (const std::string &file : files) {
        if (!isTestFileName(file))
            continue;
        // Enough for any package line: only blanks and comments may stand before it.
        std::string head(64 * 1024, '\0');
        std::ifstream in(file, std::ios::binary);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // A file shorter than the buffer sets the stream's fail bit, so gcount is what tells how
        // much arrived. A file that does not open gives 0 bytes, and its class is then listed by
        // its bare name.
        head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        classes.push_back(testClassName(file, head));
    }
    return classes;
}

TestChoice chooseTests(std::string_view fileName, std::string_view text, std::string_view outputDirectory)
{
    TestChoice choice;
    choice.root = sourceRootOf(fileName, text).root;
    if (declaresTests(text)) {
        choice.classes.push_back(testClassName(fileName, text));
        choice.name = choice.classes.front();
        return choice;
    }
    choice.program = true;
    choice.name = choice.root;
    // These files are read from disk, whereas the active one is judged by the text passed in. The
    // list may come out empty.
    choice.classes = testClassesOf(javaFilesUnder(choice.root, outputDirectory).files);
    return choice;
}

std::string compileClassPath(std::string_view classPathField, std::string_view jar)
{
    // Once a class path is given, javac no longer looks in the working directory by itself, so "."
    // is written out: an empty field and "/j/junit.jar" give ".:/j/junit.jar".
    return std::string(classPathField.empty() ? std::string_view(".") : classPathField) + ":" + std::string(jar);
}

std::vector<std::string> junitArgv(const JUnitCommand &command)
{
    std::vector<std::string> argv = command.java;
    // The order matters: java takes its own options before -jar and hands everything after the jar
    // to the launcher.
    argv.insert(argv.end(), {"-jar", command.jar, "--class-path", command.classPath});
    for (const std::string &name : command.classes)
        argv.insert(argv.end(), {"--select-class", name});
    argv.insert(argv.end(), {"--disable-banner", "--disable-ansi-colors", "--details=none", "--reports-dir",
                             command.reportsDirectory});
    return argv;
}

JUnitPlan planJUnit(const RunSettings &settings, std::string jar, std::vector<std::string> classes)
{
    RunPlan run = planRun(settings);
    // The command's reportsDirectory is not set here; it must be filled in before junitArgv, which
    // passes it on as it stands.
    JUnitPlan plan;
    plan.command.java = javaLauncher(settings.interpreter, settings.compilerPath, settings.pathVariable);
    plan.command.jar = std::move(jar);
    plan.command.classPath = std::move(run.classPath);
    plan.command.classes = std::move(classes);
    plan.workingDirectory = std::move(run.workingDirectory);
    plan.sourceRoots = std::move(run.sourceRoots);
    return plan;
}

PrivateDirectory::PrivateDirectory()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestova-junit-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so the pattern needs writable storage
    // of its own. When it fails, the throw leaves the constructor, so the destructor does not run
    // and nothing is removed.
    if (!::mkdtemp(pattern.data()))
        throw KvError("Cannot make a directory for the test report: " + std::string(std::strerror(errno)));
    m_path = std::move(pattern);
}

PrivateDirectory::~PrivateDirectory()
{
    std::error_code ignored; // a directory that cannot go is left, never an exception from here
    std::filesystem::remove_all(m_path, ignored);
}

std::string reportFile(std::string_view reportsDirectory)
{
    return std::string(reportsDirectory) + "/TEST-junit-jupiter.xml";
}

} // namespace kestova
