#pragma once
// A JUnit run: where the launcher is, which classes it runs, its command
// line, and the private directory its report goes to.
#include "run/runplan.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// Where Debian's junit5 package puts the console launcher.
inline constexpr std::string_view defaultJUnitJar = "/usr/share/java/junit-platform-console-standalone.jar";

// The JUnitJar setting's jar: the default for an empty setting.
std::string junitJar(std::string_view setting);

// The line the Tests window shows when the jar is not there.
inline constexpr std::string_view junitMissingText =
    "JUnit not found: install the junit5 package, or set its jar in Editor Options";

// Whether a Java source declares test methods: an annotation @Test (or
// @ParameterizedTest, @RepeatedTest, @TestFactory, @TestTemplate, also
// written with their package) outside comments, strings and characters.
bool declaresTests(std::string_view source);

// Whether the file is one the launcher runs when the active file has no
// tests: its name ends in "Test.java" or "Tests.java", after at least one
// other character.
bool isTestFileName(std::string_view fileName);

// The class a Java source declares from its file: its package, a dot, and
// the file's name less ".java" ("shop.CartTest").
std::string testClassName(std::string_view fileName, std::string_view source);

// The test classes of a program, of `files` (the Java files under its
// source root): those isTestFileName takes, in their order, each named by
// the package its file declares. A file that cannot be read declares none.
std::vector<std::string> testClassesOf(const std::vector<std::string> &files);

// What Run Tests runs for the Java file `fileName` whose text is `text`.
struct TestChoice {
    std::vector<std::string> classes;
    bool program = false; // the program's test classes, not the file's own
    std::string root;     // the file's source root
    std::string name;     // as the Tests window's caption names it: the class, or the root
};

// The file's own class when it declares tests; otherwise the test classes
// of the Java files under its source root (testClassesOf), the output
// directory (`outputDirectory`, from the root; empty for none) left out.
TestChoice chooseTests(std::string_view fileName, std::string_view text, std::string_view outputDirectory);

// The class path javac gets for a test compile: the Class Path field, or
// the working directory (javac's own default) when it is empty, then the jar.
std::string compileClassPath(std::string_view classPathField, std::string_view jar);

struct JUnitCommand {
    std::vector<std::string> java;      // the java launcher and its own options
    std::string jar;                    // the console launcher
    std::string classPath;              // where the compiled classes are
    std::vector<std::string> classes;   // each selected by name
    std::string reportsDirectory;       // where the XML report goes
};

// java [options] -jar JAR --class-path CP --select-class C ... and the
// switches that keep the console plain: no banner, no colours, no tree.
std::vector<std::string> junitArgv(const JUnitCommand &command);

struct JUnitPlan {
    JUnitCommand command;         // its reports directory is made when the run starts
    std::string workingDirectory; // the source's directory
    std::vector<std::string> sourceRoots; // where a stack frame's source is looked for
};

// The run of `classes` with the launcher in `jar`, by the java the run of
// the source would use and on its class path. Throws as planRun does.
JUnitPlan planJUnit(const RunSettings &settings, std::string jar, std::vector<std::string> classes);

// A directory of our own (mode 0700) in $TMPDIR, or /tmp, removed with all
// it holds when this goes. Throws KvError when it cannot be made.
class PrivateDirectory {
public:
    PrivateDirectory();
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory &) = delete;
    PrivateDirectory &operator=(const PrivateDirectory &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// The report the launcher writes for the Jupiter engine in its reports directory.
std::string reportFile(std::string_view reportsDirectory);

} // namespace kestova
