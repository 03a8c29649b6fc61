/*
 * Pins down how a Java source file becomes a java command line, and how the end of such a run is
 * worded. The first tests feed literal text to the pure helpers and compare strings, touching no
 * files. The later ones share a fixture whose temporary directory holds fake launchers, sources
 * and class files; planRun is given settings pointing there and its plan is compared field by
 * field with paths under that directory. The last test needs a working javac, because it parses
 * class files that have just been compiled.
 */
#include "run/runplan.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;
using namespace kestova;
using namespace std::chrono_literals;

namespace {

TEST(JavaRun, DeclaredPackage)
{
    const struct {
        const char *source, *package;
    } cases[] = {
        {"package a.b;\nclass A {}", "a.b"},
        {"package one;", "one"},
        {"\xEF\xBB\xBF// a comment\n/* another\n */\npackage  a . b /* inside */ .c ;", "a.b.c"},
        {"\n\tpackage\tpl.\xC3\xA9t\xC3\xA9;", "pl.\xC3\xA9t\xC3\xA9"},
        {"import java.util.List;\npackage a;", ""},
        {"packaged a;", ""},
        {"package a.b", ""},
        {"package a..b;", ""},
        {"package ;", ""},
        {"public class A { }", ""},
        {"/* never closed package a;", ""},
        {"// package a;\nclass A {}", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(declaredPackage(c.source), c.package) << c.source;
}

TEST(JavaRun, JavaIdentifiers)
{
    // Names are UTF-8: the two bytes of the accented letter must pass as part of a name, although
    // neither is an ASCII letter.
    for (const char *good : {"Hello", "_x", "$1", "H\xC3\xA9llo", "a1b2"})
        EXPECT_TRUE(isJavaIdentifier(good)) << good;
    for (const char *bad : {"", "1Hello", "Hello World", "Hello.old", "a-b", "NO NAME"})
        EXPECT_FALSE(isJavaIdentifier(bad)) << bad;
}

TEST(JavaRun, EndTexts)
{
    // A stop takes precedence over how the process ended: signal 9 reads "ended by signal 9
    // (SIGKILL)" on its own but "was stopped" once the third member is true, and exit code 143 is
    // then not mentioned either. The fourth member, left out in most rows and so false, adds the
    // out of memory reason.
    const struct {
        ExitStatus status;
        const char *text;
    } cases[] = {
        {{false, 0, false}, "a.b.Hello exited with code 0"},
        {{false, 3, false}, "a.b.Hello exited with code 3"},
        {{true, SIGSEGV, false}, "a.b.Hello ended by signal 11 (SIGSEGV)"},
        {{true, SIGKILL, false}, "a.b.Hello ended by signal 9 (SIGKILL)"},
        {{true, SIGKILL, true}, "a.b.Hello was stopped"},
        {{false, 143, true}, "a.b.Hello was stopped"},
        {{true, SIGTERM, true, true}, "a.b.Hello was stopped: out of memory"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runEndText("a.b.Hello", c.status), c.text);
    // One line takes the singular, and digits are grouped in threes from the right, so 999 has no
    // comma and 1000 becomes "1,000". The last row does not fit in 32 bits.
    const struct {
        std::size_t lines;
        const char *text;
    } dropped[] = {
        {1, "Earlier output dropped: 1 line"},
        {999, "Earlier output dropped: 999 lines"},
        {1000, "Earlier output dropped: 1,000 lines"},
        {1234567, "Earlier output dropped: 1,234,567 lines"},
        {100000000000, "Earlier output dropped: 100,000,000,000 lines"},
    };
    for (const auto &d : dropped)
        EXPECT_EQ(droppedOutputText(d.lines), d.text);
    EXPECT_EQ(runEndStatus("Hello", {false, 1, false}, 1250ms), "Hello exited with code 1 after 1.25 s");
    EXPECT_EQ(signalName(SIGTERM), "SIGTERM");
}

class JavaRunFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and the directory's name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "kestova-javarun-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = fs::path(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Parent folders are made as needed and an existing file is overwritten. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before the path is
    // returned.
    fs::path file(const fs::path &relative, const std::string &text = "")
    {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << text;
        return dir / relative;
    }
    // The execute permission is what makes this a candidate; a plain file of the same name is
    // passed over, as notexec/java shows.
    std::string launcher(const fs::path &relative)
    {
        const fs::path path = file(relative, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    fs::path dir;
};

TEST_F(JavaRunFiles, LauncherChoice)
{
    const std::string field = launcher("field/java"), beside = launcher("jdk/bin/java"),
                      onPath = launcher("path/java");
    file("notexec/java");
    // The first entry does not exist, so a lookup has to carry on to the second to find java.
    const std::string path = (dir / "empty").string() + ":" + (dir / "path").string();
    // The choices are tried in order: the interpreter field, the compiler's directory, then PATH.
    // Arguments survive only with the field's own launcher: "java -ea" keeps "-ea" with the java
    // found on PATH, while "/usr/bin/xterm -e java" is dropped whole and the java beside the
    // compiler runs bare.
    const struct {
        std::string interpreter, compilerDirectory, path;
        std::vector<std::string> argv;
    } cases[] = {
        {field + " -Xmx64m", (dir / "jdk/bin").string(), path, {field, "-Xmx64m"}},
        {"java -ea", "", path, {onPath, "-ea"}},
        {"'" + field + "'", "", "", {field}},
        // Not a java launcher, or none where the field says: the next choice.
        {"/usr/bin/xterm -e java", (dir / "jdk/bin").string(), path, {beside}},
        {(dir / "missing/java").string(), (dir / "jdk/bin/").string(), path, {beside}},
        {(dir / "notexec/java").string(), "", path, {onPath}},
        {"", (dir / "field").string(), path, {field}},
        {"", (dir / "nojdk").string(), path, {onPath}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(javaLauncher(c.interpreter, c.compilerDirectory, c.path), c.argv) << c.interpreter;
    EXPECT_THROW(javaLauncher("", (dir / "nojdk").string(), (dir / "empty").string()), KvError);
}

TEST_F(JavaRunFiles, PlansClassPathAndClassFile)
{
    const std::string java = launcher("bin/java");
    const fs::path plain = file("src/Hello.java", "class Hello {}");
    const fs::path packaged = file("src/a/b/Tool.java", "/* c */ package a.b;\nclass Tool {}");
    // The source root is found by climbing one folder per package part: src/a/b/Tool.java in
    // package a.b gives src. Without an output directory the class file is expected below that
    // root; with "../classes" it is src/../classes, normalized to classes, then a/b/Tool.class.
    const struct {
        fs::path source;
        std::string outputDirectory, classPath;
        std::string className, root, classFile;
        // Where frames' sources are looked for, and the Class Path field's
        // entries as java is given them, each against the test's directory.
        std::vector<std::string> sourceRoots, classPathEntries{};
    } cases[] = {
        {plain, "", "", "Hello", "src", "src/Hello.class", {"src"}},
        {plain, "", "/lib/x.jar:/lib/y", "Hello", "src", "src/Hello.class", {"src", "/lib/x.jar", "/lib/y"},
         {"/lib/x.jar", "/lib/y"}},
        {plain, (dir / "out").string(), "", "Hello", "out", "out/Hello.class", {"src", "out"}},
        {packaged, "", "", "a.b.Tool", "src", "src/a/b/Tool.class", {"src"}},
        // A relative output directory or class path entry (an empty one
        // meaning ".") is taken from the source root, where the compile runs.
        {packaged, "../classes", "", "a.b.Tool", "classes", "classes/a/b/Tool.class", {"src", "classes"}},
        {packaged, (dir / "out/").string(), "lib.jar::/x", "a.b.Tool", "out/", "out/a/b/Tool.class",
         {"src", "out/", "src/lib.jar", "/x"}, {"src/lib.jar", "src", "/x"}},
        // A package its folders do not match: the source's own folder.
        {file("src/x/Odd.java", "package a.b;"), "", "", "a.b.Odd", "src/x", "src/x/a/b/Odd.class", {"src/x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.string() + " -d " + c.outputDirectory);
        RunSettings settings;
        settings.source = c.source.string();
        settings.interpreter = java;
        settings.outputDirectory = c.outputDirectory;
        settings.classPath = c.classPath;
        const RunPlan plan = planRun(settings);
        // Joining dir with an absolute path yields the absolute path alone, so "/lib/x.jar" stays
        // as it is while "src/lib.jar" lands in the test's directory. The class root comes before
        // the field's entries.
        std::string classPath = (dir / c.root).string();
        for (const auto &entry : c.classPathEntries)
            classPath += ":" + (dir / entry).string();
        EXPECT_EQ(plan.argv, (std::vector<std::string>{java, "-classpath", classPath, c.className}));
        EXPECT_EQ(plan.className, c.className);
        EXPECT_EQ(plan.classFile, (dir / c.classFile).string());
        // The program starts in the source's own folder, not the source root: Tool runs in
        // src/a/b/ although its class path begins at src or the output directory.
        EXPECT_EQ(plan.workingDirectory, c.source.parent_path().string() + "/");
        EXPECT_EQ(plan.sourceRoot, plan.sourceRoots.front());
        std::vector<std::string> roots;
        for (const auto &root : c.sourceRoots)
            roots.push_back((dir / root).string());
        EXPECT_EQ(plan.sourceRoots, roots);
        EXPECT_EQ(plan.outputLimit, std::size_t(256) << 20); // the setting's default
    }
    // The window keeps as many MiB as the setting says; a value it cannot
    // mean gives the default.
    const struct {
        int megabytes;
        // 4096 MiB is 4294967296 bytes, too large for a 32-bit int, hence the cast before the
        // shift.
        std::size_t limit;
    } limits[] = {{1, 1 << 20}, {4096, std::size_t(4096) << 20}, {0, 256 << 20}, {-5, 256 << 20},
                  {maxOutputMBLimit + 1, 256 << 20}};
    for (const auto &l : limits) {
        RunSettings settings;
        settings.source = plain.string();
        settings.interpreter = java;
        settings.maxOutputMB = l.megabytes;
        EXPECT_EQ(planRun(settings).outputLimit, l.limit) << l.megabytes;
    }
    // The files exist, so the refusal can only come from the name: without ".java" each leaves
    // something that is no identifier, such as "Hello.old".
    for (const char *bad : {"src/Hello World.java", "src/1st.java", "src/Hello.old.java"}) {
        RunSettings settings;
        settings.source = file(bad).string();
        settings.interpreter = java;
        try {
            planRun(settings);
            ADD_FAILURE() << bad << " was planned";
        } catch (const KvError &e) {
            EXPECT_NE(std::string(e.what()).find("is not a Java class name"), std::string::npos) << e.what();
        }
    }
}

TEST_F(JavaRunFiles, CompileNeededWhenClassMissingOrOlder)
{
    const fs::path source = file("Hello.java"), classFile = dir / "Hello.class";
    EXPECT_TRUE(needsCompile(source, classFile));
    file("Hello.class");
    // Times are set by hand because files written moments apart may carry the same timestamp. One
    // second decides it: a class at 1000001 is current for a source at 1000000, one at 999999 is
    // not.
    const auto touch = [](const fs::path &p, std::time_t when) {
        const utimbuf times{when, when};
        ASSERT_EQ(::utime(p.c_str(), &times), 0);
    };
    touch(source, 1000000);
    touch(classFile, 1000001);
    EXPECT_FALSE(needsCompile(source, classFile));
    touch(classFile, 999999);
    EXPECT_TRUE(needsCompile(source, classFile));
}

// Real classes from the real compiler; a class file cut short anywhere
// gives Unknown, never a wrong answer or a read past its end.
TEST_F(JavaRunFiles, FindsMainInRealClassFiles)
{
    // The long and double constants each take two slots in the constant pool, so a parser
    // advancing one slot per entry would misread what follows. The lambda adds further kinds of
    // constants and a second static method.
    file("Hello.java", "public class Hello { static long big = 1L << 40; static double d = 2.5;\n"
                       "  String s = \"x\"; public static void main(String[] a) { Runnable r = () -> {}; } }");
    file("NoMain.java", "public class NoMain { public void run() {} }");
    file("Sub.java", "public class Sub extends Hello { }");
    const std::string command = "cd '" + dir.string() + "' && javac Hello.java NoMain.java Sub.java";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(findMainMethod(dir / "Hello.class"), MainMethod::Declared);
    EXPECT_EQ(findMainMethod(dir / "NoMain.class"), MainMethod::Missing);
    // Sub inherits main from Hello, but its own class file does not declare it. The answer is
    // therefore Unknown rather than Missing, which NoMain gets with no superclass but Object.
    EXPECT_EQ(findMainMethod(dir / "Sub.class"), MainMethod::Unknown);
    EXPECT_EQ(findMainMethod(dir / "Missing.class"), MainMethod::Unknown);
    EXPECT_EQ(findMainMethod(file("Text.class", "not a class file")), MainMethod::Unknown);

    std::ifstream in(dir / "NoMain.class", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    // The loop stops one byte short of the whole file, since the complete one gives Missing. Even
    // a cut of the final byte must give Unknown, so Missing may be answered only after reading to
    // the end.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::ofstream(dir / "Cut.class", std::ios::binary) << whole.substr(0, size);
        EXPECT_EQ(findMainMethod(dir / "Cut.class"), MainMethod::Unknown) << size;
    }
}

} // namespace
