#include "files/caption.h"
#include "base/errors.h"
#include "output/process.h"
#include "run/outsideprograms.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;
using Words = std::vector<std::string>;

namespace {

const fs::path standins = KESTOVA_STANDINS_DIR;
const std::string recorder = (standins / "run_record").string();
const fs::path terminalDir = standins / "run_terminal";
const std::string prompt = "Press Enter to close this window.";

// A file's bytes, or nothing when it can't be read: a process whose /proc
// entry is being read may end meanwhile, and the read then fails.
std::string slurp(const fs::path &p)
{
    try {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    } catch (const std::ios_base::failure &) {
        return {};
    }
}

// Started programs run on their own; a test waits for what they leave
// behind, up to a generous deadline (a loaded machine, a JVM starting).
bool eventually(const std::function<bool()> &condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The file's content once it exists and is not empty.
std::string awaitFile(const fs::path &p)
{
    std::string content;
    EXPECT_TRUE(eventually([&] { return !(content = slurp(p)).empty(); })) << p << " never appeared";
    return content;
}

// What run_record wrote: its working directory, then its arguments.
Words awaitRecord(const fs::path &p)
{
    const std::string raw = awaitFile(p);
    Words fields;
    for (std::size_t at = 0; at < raw.size();) {
        const auto nul = raw.find('\0', at);
        fields.push_back(raw.substr(at, nul - at));
        at = nul + 1;
    }
    return fields;
}

// Our children, zombies included, from /proc.
std::vector<pid_t> ourChildren()
{
    std::vector<pid_t> children;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = slurp(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
            children.push_back(std::stoi(pid));
    }
    return children;
}

} // namespace

TEST(Caption, Parts)
{
    const struct { const char *caption, *directory, *name, *className; } cases[] = {
        {"/home/u/work/Hello.java", "/home/u/work/", "Hello.java", "Hello"},
        {"NONAME1", "", "NONAME1", "NONAME1"},
        {"Hello.old.java", "", "Hello.old.java", "Hello.old"},
        {"/my.dir/Hello", "/my.dir/", "Hello", "Hello"},
        {"src/My Prog.java", "src/", "My Prog.java", "My Prog"},
        {"/Hello.java", "/", "Hello.java", "Hello"},
        {"/a/b/", "/a/b/", "", ""},
        {"/a/.profile", "/a/", ".profile", ""},
        {"Hello.", "", "Hello.", "Hello"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(directoryPart(c.caption), c.directory) << c.caption;
        EXPECT_EQ(namePart(c.caption), c.name) << c.caption;
        EXPECT_EQ(className(c.caption), c.className) << c.caption;
    }
    for (const char *fresh : {"NONAME1", "NONAME12"})
        EXPECT_TRUE(isNewDocumentName(fresh)) << fresh;
    for (const char *named : {"NONAME", "NONAME1.java", "/home/u/NONAME1", "noname1", "NONAMEx"})
        EXPECT_FALSE(isNewDocumentName(named)) << named;
}

class RunCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kestova-run-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        dir = fs::canonical(dir);
        startDir = fs::current_path();
        const char *path = std::getenv("PATH");
        savedPath = path ? path : "";
        usePath(terminalDir.string() + ":" + savedPath);
        screen = dir / "screen";
        setenv("RUN_TERMINAL_SCREEN", screen.c_str(), 1);
        unsetenv("RUN_TERMINAL_KEYS");
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        for (const char *name : {"RUN_RECORD_FILE", "RUN_TERMINAL_SCREEN", "RUN_TERMINAL_KEYS"})
            unsetenv(name);
        EXPECT_EQ(fs::current_path(), startDir) << "our current directory must be as it was";
        fs::remove_all(dir);
    }
    static void usePath(const std::string &path) { setenv("PATH", path.c_str(), 1); }
    // The next started recorder writes here.
    fs::path recordTo(const std::string &name)
    {
        const fs::path record = dir / name;
        setenv("RUN_RECORD_FILE", record.c_str(), 1);
        return record;
    }
    // The terminal's name once the program in it has ended and the window closed.
    std::string awaitTerminalClosed()
    {
        const std::string name = awaitFile(fs::path(screen.string() + ".ended"));
        fs::remove(screen.string() + ".ended");
        return name;
    }

    fs::path dir, startDir, screen;
    std::string savedPath;
};

// Names a shell would take apart or act on must reach the program as they
// stand: blanks, quotes, ";", "$(...)" and a leading "-".
TEST_F(RunCommand, InterpreterArgumentsArriveAsData)
{
    const fs::path docDir = dir / "a b 'q' \"d\"; $(touch x)";
    fs::create_directories(docDir);
    const std::string caption = (docDir / "-rf $(touch x); 'it's' \"q\".java").string();
    const std::string field = "'" + recorder + "' \"two words\" -Dk=\\$HOME 'semi;colon'";
    const Words expected = {docDir.string(), "two words", "-Dk=$HOME", "semi;colon", "-rf $(touch x); 'it's' \"q\""};

    // The program's output stays readable until Enter; with no keyboard at
    // all (end of input) the window closes too.
    for (const char *keys : {"enter", "none"}) {
        setenv("RUN_TERMINAL_KEYS", keys, 1);
        const fs::path record = recordTo(std::string("record-") + keys);
        startInterpreter(field, caption, "");
        EXPECT_EQ(awaitRecord(record), expected) << keys;
        EXPECT_EQ(awaitTerminalClosed(), "x-terminal-emulator") << keys;
        EXPECT_EQ(slurp(screen), "\n" + prompt) << keys;
    }
    for (const fs::path &where : {docDir, dir, startDir})
        EXPECT_FALSE(fs::exists(where / "x")) << "a name was run as shell text in " << where;
}

TEST_F(RunCommand, TerminalStaysOpenUntilEnter)
{
    const fs::path keys = dir / "keys";
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    // Held open for both reading and writing, so the terminal's opening of
    // it does not wait for a writer and its reads wait for our Enter.
    const int keyboard = open(keys.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(keyboard, 0);
    setenv("RUN_TERMINAL_KEYS", keys.c_str(), 1);
    const fs::path record = recordTo("record");

    startInterpreter(recorder, (dir / "Hold.java").string(), "");
    EXPECT_EQ(awaitRecord(record), (Words{dir.string(), "Hold"}));
    EXPECT_TRUE(eventually([&] { return slurp(screen) == "\n" + prompt; })) << slurp(screen);
    EXPECT_FALSE(fs::exists(screen.string() + ".ended")) << "the window closed before Enter";

    ASSERT_EQ(write(keyboard, "\n", 1), 1);
    EXPECT_EQ(awaitTerminalClosed(), "x-terminal-emulator");
    close(keyboard);
}

// x-terminal-emulator first, then xterm, then the program alone; a
// terminal is never taken from a relative PATH entry (here one that holds a
// terminal both from our current directory and from the document's).
TEST_F(RunCommand, TerminalChoice)
{
    const struct { Words links; bool relative; const char *terminal; } cases[] = {
        {{"x-terminal-emulator", "xterm"}, false, "x-terminal-emulator"},
        {{"xterm"}, false, "xterm"},
        {{}, false, nullptr},
        {{"x-terminal-emulator"}, true, nullptr},
    };
    const fs::path docDir = dir / "doc";
    fs::create_directories(docDir);
    setenv("RUN_TERMINAL_KEYS", "none", 1);
    int round = 0;
    for (const auto &c : cases) {
        const fs::path bin = docDir / ("bin" + std::to_string(++round));
        fs::create_directories(bin);
        for (const auto &name : c.links)
            fs::create_symlink(terminalDir / "x-terminal-emulator", bin / name);
        usePath(c.relative ? bin.filename().string() : bin.string());
        fs::remove(screen);
        const fs::path record = recordTo("record" + std::to_string(round));

        if (c.relative)
            fs::current_path(docDir);
        startInterpreter("'" + recorder + "' -v", (docDir / "Main.java").string(), "");
        fs::current_path(startDir);
        EXPECT_EQ(awaitRecord(record), (Words{docDir.string(), "-v", "Main"})) << round;
        if (c.terminal) {
            EXPECT_EQ(awaitTerminalClosed(), c.terminal) << round;
        } else {
            // A terminal opens its screen before the program runs.
            EXPECT_FALSE(fs::exists(screen)) << "row " << round << " ran in a terminal";
        }
    }
}

// An empty field names no program: the class runs with the java beside the
// compiler, else the one on PATH, as Run in Output Window finds it; never the
// class name as a program. With no java anywhere it says so.
TEST_F(RunCommand, EmptyInterpreterFieldRunsJava)
{
    const fs::path bin = dir / "bin", jdk = dir / "jdk" / "bin", work = dir / "work";
    for (const fs::path &d : {bin, jdk, work})
        fs::create_directories(d);
    // Each java says which it is before its arguments.
    const auto launcher = [&](const fs::path &at, const std::string &which) {
        std::ofstream(at) << "#!/bin/sh\nexec '" << recorder << "' " << which << " \"$@\"\n";
        fs::permissions(at, fs::perms::owner_all);
    };
    launcher(jdk / "java", "jdk");
    launcher(bin / "java", "path");
    launcher(bin / "Hello", "class-name");
    usePath(terminalDir.string() + ":" + bin.string());
    const std::string caption = (work / "Hello.java").string();

    const struct { std::string field, compilerDirectory, which; } cases[] = {
        {"", jdk.string(), "jdk"},
        {"  ", (dir / "nojdk").string(), "path"},
    };
    int round = 0;
    for (const auto &c : cases) {
        const fs::path record = recordTo("record" + std::to_string(++round));
        startInterpreter(c.field, caption, c.compilerDirectory);
        EXPECT_EQ(awaitRecord(record), (Words{work.string(), c.which, "Hello"})) << "row " << round;
        awaitTerminalClosed();
    }

    usePath(terminalDir.string());
    try {
        startInterpreter("", caption, (dir / "nojdk").string());
        ADD_FAILURE() << "started without a java";
    } catch (const KvError &e) {
        EXPECT_NE(std::string(e.what()).find("No Java launcher found"), std::string::npos) << e.what();
    }
}

TEST_F(RunCommand, DirectoryThatCannotBeEnteredStartsNothing)
{
    std::ofstream(dir / "afile") << "not a directory";
    const struct { std::string caption; int err; const char *message; } cases[] = {
        {"NONAME1", ENOENT, "File not found"},
        {(dir / "missing" / "Hello.java").string(), ENOENT, "File not found"},
        {(dir / "afile" / "Hello.java").string(), ENOTDIR, "Invalid filename"},
    };
    const fs::path refused = recordTo("refused");
    for (const auto &c : cases) {
        try {
            startInterpreter(recorder, c.caption, "");
            ADD_FAILURE() << c.caption << " was accepted";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.errorCode(), c.err) << c.caption;
            EXPECT_STREQ(e.what(), c.message) << c.caption;
        }
        EXPECT_EQ(fs::current_path(), startDir) << c.caption;
    }
    // A start made after them shows up; theirs never did.
    const fs::path record = recordTo("record");
    startInterpreter(recorder, (dir / "Hello.java").string(), "");
    awaitRecord(record);
    awaitTerminalClosed();
    EXPECT_FALSE(fs::exists(refused));
}

TEST_F(RunCommand, BrowserGetsTheFilesAbsolutePathInItsDirectory)
{
    const fs::path docDir = dir / "a b; $(touch x) 'q'";
    fs::create_directories(docDir);
    const std::string page = (docDir / "-i page \"1\".html").string();
    fs::create_directories(dir / "docs");
    // A relative name would be looked for again below the directory the
    // browser starts in, so it gets the whole path.
    const struct { std::string caption; fs::path from, cwd, argument; } cases[] = {
        {page, startDir, docDir, page},
        {"docs/page.html", dir, fs::canonical(dir / "docs"), fs::canonical(dir) / "docs" / "page.html"},
        {"NONAME1", startDir, fs::canonical(startDir), fs::canonical(startDir) / "NONAME1"},
    };
    int round = 0;
    for (const auto &c : cases) {
        const fs::path record = recordTo("record" + std::to_string(++round));
        fs::current_path(c.from);
        startBrowser(recorder, c.caption);
        fs::current_path(startDir);
        EXPECT_EQ(awaitRecord(record), (Words{c.cwd.string(), c.argument.string()})) << c.caption;
    }
    EXPECT_FALSE(fs::exists(docDir / "x"));
}

// Whether an outside program starts is its own affair: none of these
// reports anything, and our current directory stays.
TEST_F(RunCommand, FailedStartsAreNotReported)
{
    const fs::path empty = dir / "empty-bin";
    fs::create_directories(empty);
    const std::string caption = (dir / "Hello.java").string();
    EXPECT_NO_THROW(startBrowser("", caption));
    EXPECT_NO_THROW(startBrowser((dir / "no-browser").string(), caption));
    const fs::path never = recordTo("never");
    EXPECT_NO_THROW(startBrowser(recorder, (dir / "missing" / "page.html").string()));
    usePath(empty.string());
    EXPECT_NO_THROW(startInterpreter((dir / "no-java").string(), caption, ""));
    EXPECT_EQ(fs::current_path(), startDir);
    // A browser started after them shows up; the one refused its directory never did.
    const fs::path record = recordTo("record");
    startBrowser(recorder, caption);
    awaitRecord(record);
    EXPECT_FALSE(fs::exists(never));
}

TEST_F(RunCommand, NoZombiesAfterManyStarts)
{
    setenv("RUN_TERMINAL_KEYS", "none", 1);
    const std::string caption = (dir / "Hello.java").string();
    for (int i = 0; i < 50; ++i) {
        if (i % 2)
            startInterpreter("/bin/true", caption, "");
        else
            startBrowser("/bin/true", caption);
    }
    EXPECT_TRUE(eventually([] { return ourChildren().empty(); }))
        << ourChildren().size() << " children left, zombies or running";
}

// The real thing: a class compiled by the JDK, run through the terminal by
// the JDK's launcher, finds itself in its source's directory.
TEST_F(RunCommand, RealJavaRunsInTheSourceDirectory)
{
    const fs::path docDir = dir / "java work";
    fs::create_directories(docDir);
    const fs::path source = docDir / "Hello.java";
    std::ofstream(source) << "public class Hello {\n"
                             "    public static void main(String[] args) throws Exception {\n"
                             "        java.nio.file.Files.writeString(java.nio.file.Path.of(\"marker.txt\"), \"ran\");\n"
                             "    }\n"
                             "}\n";
    const pid_t javac = spawnProcess({"javac", "-d", docDir.string(), source.string()});
    ASSERT_GT(javac, 0) << "javac could not be started";
    int status = 0;
    ASSERT_EQ(waitpid(javac, &status, 0), javac);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "javac failed";
    setenv("RUN_TERMINAL_KEYS", "none", 1);

    startInterpreter("/usr/bin/java", source.string(), "");
    EXPECT_EQ(awaitFile(docDir / "marker.txt"), "ran");
    awaitTerminalClosed();
    EXPECT_FALSE(fs::exists(startDir / "marker.txt"));
}
