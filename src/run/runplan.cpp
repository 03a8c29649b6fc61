/*
 * Turns the settings of a run into a launcher command line, a class file path and the directories
 * to search, and words how a run ended. planRun leads: it reads the package from the head of the
 * source, lets sourceRootOf match it to the folders, derives the output and class paths from that
 * root, and asks javaLauncher for the program. needsCompile and findMainMethod then answer
 * questions about the class file a plan names. No process is started here and no state is kept
 * between calls; problems the user has to settle leave as KvError.
 */
#include "run/runplan.h"

#include "files/caption.h"
#include "base/shellwords.h"
#include "settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestova {

namespace {

namespace fs = std::filesystem;

// stat follows symbolic links, so a link to a program counts. The regular file test is needed
// because X_OK also succeeds on a directory that may be entered.
bool isExecutableFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A file that cannot be opened leaves gcount at 0 and so gives an empty string, which planRun then
// treats as a source without a package.
std::string readHead(const std::string &path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(limit, '\0');
    in.read(head.data(), static_cast<std::streamsize>(limit));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

// A class file read front to back; any read past its end marks it bad.
class ClassReader {
public:
    explicit ClassReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool good() const { return m_good; }
    // Also true once a read has failed, since that moves the position to the end; a caller must
    // check good() as well.
    bool atEnd() const { return m_at == m_bytes.size(); }
    // Reads a big-endian number: the bytes 01 02 give 258. With a size above 4 the earlier bytes
    // are shifted out, so such calls serve just to step over data. A failed read returns 0, which
    // also ends loops that take their count from here.
    std::uint32_t u(int size)
    {
        std::uint32_t value = 0;
        if (m_at + static_cast<std::size_t>(size) > m_bytes.size()) {
            m_good = false;
            m_at = m_bytes.size();
            return 0;
        }
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(m_bytes[m_at++]);
        return value;
    }
    // The view points into m_bytes, so it is valid only while this reader lives and stays where it
    // is.
    std::string_view take(std::size_t size)
    {
        if (m_at + size > m_bytes.size()) {
            m_good = false;
            m_at = m_bytes.size();
            return {};
        }
        m_at += size;
        return std::string_view(m_bytes).substr(m_at - size, size);
    }
    // Steps over the attributes of a field, a method or the class.
    void skipAttributes()
    {
        for (std::uint32_t n = u(2); n > 0 && m_good; --n) {
            // An attribute is a two-byte name index, a four-byte length and that many bytes, so it
            // can be passed without knowing its kind.
            u(2);
            take(u(4));
        }
    }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
    bool m_good = true;
};

} // namespace

std::optional<std::string> findProgram(const std::string &name, std::string_view pathVariable)
{
    // A name with a slash is not looked up on the path, and a relative one is checked against the
    // current directory.
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional(name) : std::nullopt;
    std::size_t start = 0;
    for (;;) {
        // Without a further colon, find gives npos, and min turns that into the end of the list.
        // An empty entry stands for the current directory: "/usr/bin::/opt" tries /usr/bin, then
        // ".", then /opt.
        const std::size_t end = std::min(pathVariable.find(':', start), pathVariable.size());
        std::string dir(pathVariable.substr(start, end - start));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
        if (end == pathVariable.size())
            return std::nullopt;
        start = end + 1;
    }
}

std::vector<std::string> javaLauncher(std::string_view interpreterField, std::string_view compilerDirectory,
                                      std::string_view pathVariable)
{
    std::vector<std::string> words = splitShellWords(interpreterField);
    // The field's options are kept only when its own launcher is found. In the fallbacks below the
    // whole field is dropped, as its words may belong to another program.
    if (!words.empty() && namePart(words.front()) == "java") {
        if (auto found = findProgram(words.front(), pathVariable)) {
            words.front() = *found;
            return words;
        }
    }
    if (!compilerDirectory.empty()) {
        const std::string beside =
            std::string(compilerDirectory) + (compilerDirectory.back() == '/' ? "" : "/") + "java";
        if (isExecutableFile(beside))
            return {beside};
    }
    if (auto found = findProgram("java", pathVariable))
        return {*found};
    throw KvError("No Java launcher found.  Name it in the Interpreter field of the Java options, "
                  "or set the Compiler Path to a JDK's bin directory.");
}

RunPlan planRun(const RunSettings &settings)
{
    const std::string name = className(settings.source);
    if (!isJavaIdentifier(name))
        throw KvError("Cannot run " + settings.source + ": \"" + name + "\" is not a Java class name.");

    RunPlan plan;
    // This keeps the caption's directory as written, while the paths below are built from the
    // absolute source root.
    plan.workingDirectory = directoryPart(settings.source);
    // Enough for any package line: only blanks and comments may stand before it.
    const std::string head = readHead(settings.source, 64 * 1024);
    const std::string package = declaredPackage(head);
    plan.className = package.empty() ? name : package + "." + name;

    std::string packagePath = package;
    std::replace(packagePath.begin(), packagePath.end(), '.', '/');
    const fs::path sourceRoot = sourceRootOf(settings.source, head).root;
    plan.sourceRoot = sourceRoot.string();
    // javac reads a relative output directory or class path entry (an empty
    // one means ".") from the source root, where the compile runs; java,
    // which runs in the source's folder, is given them as javac read them.
    const auto fromRoot = [&sourceRoot](std::string_view entry) {
        return entry.empty() ? sourceRoot : (sourceRoot / entry).lexically_normal();
    };
    // For /w/src/a/b/Main.java with package a.b the source root is /w/src. An output directory of
    // "../out" then gives the root /w/out and the class file /w/out/a/b/Main.class. An absolute
    // directory replaces the source root in the join and so stands by itself.
    const fs::path root = settings.outputDirectory.empty() ? sourceRoot : fromRoot(settings.outputDirectory);
    plan.classFile = (root / packagePath / (name + ".class")).lexically_normal().string();

    std::string classPath = root.string();
    plan.sourceRoots.push_back(plan.sourceRoot);
    const auto addSourceRoot = [&plan](const std::string &dir) {
        if (std::find(plan.sourceRoots.begin(), plan.sourceRoots.end(), dir) == plan.sourceRoots.end())
            plan.sourceRoots.push_back(dir);
    };
    // The class path holds just the output root at this point. Without an output directory that
    // equals the source root and is not added twice.
    addSourceRoot(classPath);
    // The bound is <= so that a trailing colon still yields its empty entry: "lib:" gives lib
    // under the source root, then the source root itself. The separate test for an empty field
    // keeps that from adding an entry of its own.
    for (std::size_t start = 0; !settings.classPath.empty() && start <= settings.classPath.size();) {
        const std::size_t end = std::min(settings.classPath.find(':', start), settings.classPath.size());
        const std::string_view entry = std::string_view(settings.classPath).substr(start, end - start);
        const std::string dir = entry.starts_with('/') ? std::string(entry) : fromRoot(entry).string();
        classPath += ":" + dir;
        // Java gets an absolute entry as the user wrote it; the search list gets it normalized, so
        // that different spellings such as /w/./lib and /w/lib are found equal.
        addSourceRoot(fs::path(dir).lexically_normal().string());
        start = end + 1;
    }
    const int megabytes = settings.maxOutputMB >= 1 && settings.maxOutputMB <= maxOutputMBLimit
                              ? settings.maxOutputMB
                              : settingDef(Setting::MaxRunOutputMB).integerDefault;
    // The cast comes before the shift because 2048 megabytes would already overflow an int.
    plan.outputLimit = static_cast<std::size_t>(megabytes) << 20;
    plan.argv = javaLauncher(settings.interpreter, settings.compilerPath, settings.pathVariable);
    // The class name comes last, after the launcher's own options, since java hands whatever
    // follows it to the program. The class path is copied here and may be moved from only
    // afterwards.
    plan.argv.insert(plan.argv.end(), {"-classpath", classPath, plan.className});
    plan.classPath = std::move(classPath);
    return plan;
}

bool needsCompile(const std::string &source, const std::string &classFile)
{
    struct stat src {}, cls {};
    // The class file is checked first: if it is missing, a compile is needed whatever the state of
    // the source. If only the source cannot be examined, the existing class is used.
    if (::stat(classFile.c_str(), &cls) != 0)
        return true;
    if (::stat(source.c_str(), &src) != 0)
        return false;
    // Nanoseconds decide within the same second, and equal times count as up to date.
    return cls.st_mtim.tv_sec < src.st_mtim.tv_sec ||
           (cls.st_mtim.tv_sec == src.st_mtim.tv_sec && cls.st_mtim.tv_nsec < src.st_mtim.tv_nsec);
}

MainMethod findMainMethod(const std::string &classFile)
{
    std::ifstream in(classFile, std::ios::binary);
    if (!in)
        return MainMethod::Unknown;
    ClassReader r(std::string(std::istreambuf_iterator<char>(in), {}));
    if (r.u(4) != 0xCAFEBABE)
        return MainMethod::Unknown;
    r.u(4); // minor and major version
    const std::uint32_t poolCount = r.u(2);
    // Both tables are indexed by pool number. Slot 0 is not used by the format and stays empty, so
    // an index of 0 leads to an empty name instead of a false match.
    std::vector<std::string_view> utf8(poolCount);
    std::vector<std::uint32_t> classNames(poolCount);
    for (std::uint32_t i = 1; i < poolCount && r.good(); ++i) {
        switch (r.u(1)) {
        case 1: utf8[i] = r.take(r.u(2)); break;
        case 7: classNames[i] = r.u(2); break;
        case 8: case 16: case 19: case 20: r.u(2); break;
        case 15: r.u(3); break;
        case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18: r.u(4); break;
        // The extra step keeps later entries at their right numbers; without it, names after a
        // long would be looked up one slot off.
        case 5: case 6: r.u(8); ++i; break; // a long or a double takes two entries
        // The size of an entry with an unknown tag is unknown too, so nothing after it could be
        // read in step.
        default: return MainMethod::Unknown;
        }
    }
    r.u(2); // access flags
    r.u(2); // this class
    const std::uint32_t super = r.u(2);
    r.take(2 * r.u(2)); // interfaces
    for (std::uint32_t n = r.u(2); n > 0 && r.good(); --n) { // fields
        r.u(6);
        r.skipAttributes();
    }
    for (std::uint32_t n = r.u(2); n > 0 && r.good(); --n) { // methods
        r.u(2);
        const std::uint32_t nameIndex = r.u(2);
        r.u(2);
        // The attributes are passed before the name is compared, so that a file cut off inside
        // main itself gives Unknown and not Declared.
        r.skipAttributes();
        if (nameIndex < poolCount && utf8[nameIndex] == "main")
            return r.good() ? MainMethod::Declared : MainMethod::Unknown;
    }
    r.skipAttributes(); // the class's own: a file cut short shows here
    // Missing is a firm answer and needs the whole file read with nothing left over. A superclass
    // index of 0 passes these bounds but ends at the empty name in slot 0, which gives Unknown.
    if (!r.good() || !r.atEnd() || super >= poolCount || classNames[super] >= poolCount)
        return MainMethod::Unknown;
    return utf8[classNames[super]] == "java/lang/Object" ? MainMethod::Missing : MainMethod::Unknown;
}

std::string signalName(int signal)
{
    // The abbreviation comes without its prefix, "SEGV" for 11, and is null for a number the
    // library does not know.
    const char *abbrev = ::sigabbrev_np(signal);
    return "SIG" + (abbrev ? std::string(abbrev) : std::to_string(signal));
}

std::string runEndText(std::string_view name, const ExitStatus &status)
{
    const std::string who(name);
    // The order matters: when more than one flag is set, running out of memory is told before a
    // plain stop, and a stop before the signal.
    if (status.outOfMemory)
        return who + " was stopped: out of memory";
    if (status.stopped)
        return who + " was stopped";
    if (status.signaled)
        return who + " ended by signal " + std::to_string(status.code) + " (" + signalName(status.code) + ")";
    return who + " exited with code " + std::to_string(status.code);
}

std::string runEndStatus(std::string_view name, const ExitStatus &status, std::chrono::nanoseconds took)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", std::chrono::duration<double>(took).count());
    return runEndText(name, status) + " after " + seconds + " s";
}

std::string droppedOutputText(std::size_t lines)
{
    std::string count = std::to_string(lines);
    // Works from the right so that earlier insertions do not shift later places: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (std::size_t at = count.size(); at > 3; at -= 3)
        count.insert(at - 3, ",");
    return "Earlier output dropped: " + count + (lines == 1 ? " line" : " lines");
}

} // namespace kestova
