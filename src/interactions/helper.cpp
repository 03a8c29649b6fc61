/*
 * Works out what the interactions helper is started with and which classes it can reach.
 * findHelperJar tests the places helperJarPlaces lists, and helperCommand joins a java and a jar
 * into an argument list. The class path comes from the run plan of the active source, or from the
 * field when there is no such plan. The functions share no state, but several read the file
 * system, so their answers can change between calls.
 */
#include "interactions/helper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kestova {
namespace fs = std::filesystem;

std::vector<std::string> helperJarPlaces(std::string_view programDirectory, std::string_view buildShareDirectory,
                                         std::string_view jarName)
{
    std::vector<std::string> places;
    // An empty directory is left out, since it would give a path relative to the working
    // directory. With /usr/bin the place is /usr/share/kestova/ and the jar's name.
    if (!programDirectory.empty())
        places.push_back(
            (fs::path(programDirectory) / ".." / "share" / "kestova" / jarName).lexically_normal().string());
    if (!buildShareDirectory.empty())
        places.push_back((fs::path(buildShareDirectory) / jarName).lexically_normal().string());
    return places;
}

std::optional<std::string> findHelperJar(std::string_view programDirectory, std::string_view buildShareDirectory,
                                         std::string_view jarName)
{
    for (auto &place : helperJarPlaces(programDirectory, buildShareDirectory, jarName)) {
        // stat follows symbolic links, so a link to a jar counts, while a directory of that name
        // does not.
        struct stat st {};
        if (::stat(place.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return place;
    }
    return std::nullopt;
}

std::vector<std::string> helperCommand(const std::string &java, const std::string &jar)
{
    return {java, "-cp", jar, "io.kestova.interactions.Main"};
}

std::string helperJava(std::string_view compilerDirectory, std::string_view pathVariable)
{
    try {
        return javaLauncher("", compilerDirectory, pathVariable).front();
    } catch (const KvError &) {
        // The directory is named only when one was given: "no java found in /opt/jdk/bin nor on
        // the PATH", else "no java found on the PATH".
        throw KvError("no java found " +
                      (compilerDirectory.empty() ? std::string() : "in " + std::string(compilerDirectory) + " nor ") +
                      "on the PATH; set the Compiler Path in the Java options to a JDK's bin directory");
    }
}

std::string interactionsClassPath(const std::optional<RunSettings> &activeSource, std::string_view classPathField)
{
    if (activeSource) {
        try {
            const RunPlan plan = planRun(*activeSource);
            // Stops one short of the end, so a "-classpath" in last place is not followed past the
            // list.
            for (std::size_t i = 0; i + 1 < plan.argv.size(); ++i)
                if (plan.argv[i] == "-classpath")
                    return plan.argv[i + 1];
        } catch (const KvError &) {
            // Not a source that runs: its classes have no place to be found.
        }
    }
    return std::string(classPathField);
}

namespace {

// No value means the file could not be opened, which differs from an empty string, a source
// without a package. Callers compare with an empty string, so an unreadable file is not taken for
// one in the unnamed package.
std::optional<std::string> packageOf(const fs::path &source)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return std::nullopt;
    return declaredPackage(std::string(std::istreambuf_iterator<char>(in), {}));
}

} // namespace

std::vector<std::string> unnamedPackageSources(const std::string &sourceFile)
{
    std::vector<std::string> sources;
    std::error_code error;
    const fs::path source = fs::absolute(sourceFile, error).lexically_normal();
    if (error || source.extension() != ".java" || packageOf(source) != std::string())
        return sources;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception. The extension is tested first, so only .java files are opened and read.
    for (const auto &entry : fs::directory_iterator(source.parent_path(), error))
        if (entry.path().extension() == ".java" && entry.is_regular_file(error) &&
            packageOf(entry.path()) == std::string())
            sources.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(sources.begin(), sources.end());
    return sources;
}

bool onClassPath(std::string_view classPath, std::string_view directory)
{
    // The comparison is on text alone: "/a/./b" equals "/a/b", but links are not resolved and a
    // relative entry does not match an absolute directory.
    const fs::path wanted = fs::path(directory).lexically_normal();
    std::size_t start = 0;
    while (start <= classPath.size()) {
        std::size_t end = classPath.find(':', start);
        if (end == std::string_view::npos)
            end = classPath.size();
        const std::string_view entry = classPath.substr(start, end - start);
        if (!entry.empty()) {
            // Normalizing keeps a trailing slash, and "/a/b/" and "/a/b" are different paths, so
            // each side is also tried with a slash added.
            fs::path p = fs::path(entry).lexically_normal();
            if (p == wanted || p / "" == wanted || p == wanted / "")
                return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace kestova
