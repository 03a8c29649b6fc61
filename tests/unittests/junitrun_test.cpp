// Which classes Run Tests runs, and the directory its report goes to.
#include "unittests/junitrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace kestova;
namespace fs = std::filesystem;

TEST(JUnitRun, DeclaresTests)
{
    // Only a whole annotation name outside comments and literals counts. @Tested and @TestInstance
    // merely begin with Test, while spaces and line breaks around the dots of a qualified name do
    // no harm. In the row with \"@Test the escaped quote does not end the string, so the
    // annotation is still text, and an unclosed comment hides what follows it.
    const std::pair<const char *, bool> rows[] = {
        {"class A { @Test void a() {} }", true},
        {"class A { @org.junit.jupiter.api.Test void a() {} }", true},
        {"class A { @ org.junit . jupiter.api.\n Test void a() {} }", true},
        {"@ParameterizedTest @ValueSource(ints = 1) void p(int n) {}", true},
        {"@RepeatedTest(3) void r() {}", true},
        {"@TestFactory Stream<DynamicTest> f() {}", true},
        {"class A { void a() {} }", false},
        {"// @Test\nclass A {}", false},
        {"/* @Test */ class A {}", false},
        {"class A { String s = \"@Test\"; }", false},
        {"class A { String s = \"\\\"@Test\"; }", false},
        {"class A { String s = \"\"\"\n  @Test\n  \"\"\"; }", false},
        {"class A { char c = '@'; int Test; }", false},
        {"@Tested class A {}", false},
        {"@TestInstance(PER_CLASS) class A {}", false},
        {"@Override public String toString() { return \"\"; }", false},
        {"/* unclosed @Test", false},
    };
    for (const auto &[source, tests] : rows)
        EXPECT_EQ(declaresTests(source), tests) << source;
}

TEST(JUnitRun, TestFilesAndClasses)
{
    // The name has to end in Test.java or Tests.java, in that case, with something before it:
    // Contest.java has a small t, and /p/Test.java has only its directory in front.
    const std::pair<const char *, bool> names[] = {
        {"/p/shop/CartTest.java", true}, {"CartTests.java", true},   {"/p/Test.java", false},
        {"/p/Tests.java", false},        {"TestCart.java", false},   {"CartTest.java~", false},
        {"CartTest.jav", false},         {"/p/a Test.java", true},   {"/p/x/Contest.java", false},
    };
    for (const auto &[name, test] : names)
        EXPECT_EQ(isTestFileName(name), test) << name;

    // The package is found behind a leading comment and put before the class; without one the bare
    // class name stands.
    EXPECT_EQ(testClassName("/p/shop/CartTest.java", "/* a */ package shop;\nclass CartTest {}"), "shop.CartTest");
    EXPECT_EQ(testClassName("/p/CartTest.java", "class CartTest {}"), "CartTest");
}

TEST(JUnitRun, TheFilesOwnTestsOrTheProgramsTestClasses)
{
    PrivateDirectory dir;
    // The stream is a temporary, closed at the end of its statement, so the bytes are on disk
    // before chooseTests looks for them.
    const auto write = [&](const std::string &name, const std::string &text) {
        fs::create_directories(fs::path(dir.path() + "/" + name).parent_path());
        std::ofstream(dir.path() + "/" + name) << text;
        return dir.path() + "/" + name;
    };
    const std::string main = write("shop/Main.java", "package shop;\nclass Main {}");
    write("shop/CartTest.java", "// the cart\npackage shop;\nclass CartTest { @Test void a() {} }");
    write("shop/Cart.java", "package shop;\nclass Cart {}");
    // This class has no @Test, yet the program's list below includes it: there the file's name
    // decides. The spaces in its package must not reach the class name.
    write("util/text/WordsTests.java", "package util . text ;\nclass WordsTests {}");
    write("out/shop/OldTest.java", "package shop;\nclass OldTest {}"); // in the output directory
    // A second file for shop.CartTest, in a dot directory; the list below still names that class
    // once.
    write(".backup/shop/CartTest.java", "package shop;\nclass CartTest {}");

    // The text as the editor holds it, saved or not.
    const TestChoice own = chooseTests(dir.path() + "/shop/CartTest.java",
                                       "package shop;\nclass CartTest { @Test void b() {} }", "out");
    EXPECT_EQ(own.classes, std::vector<std::string>{"shop.CartTest"});
    EXPECT_FALSE(own.program);
    EXPECT_EQ(own.name, "shop.CartTest");

    // Main declares no tests, so the choice widens to the program. Its package shop accounts for
    // one directory, which makes the parent of shop the root.
    const TestChoice program = chooseTests(main, "package shop;\nclass Main {}", "out");
    EXPECT_EQ(program.classes, (std::vector<std::string>{"shop.CartTest", "util.text.WordsTests"}));
    EXPECT_TRUE(program.program);
    EXPECT_EQ(program.root, dir.path());
    EXPECT_EQ(program.name, dir.path());

    // A file that goes before it is read declares no package.
    EXPECT_EQ(testClassesOf({dir.path() + "/GoneTest.java"}), std::vector<std::string>{"GoneTest"});
}

TEST(JUnitRun, PrivateDirectoryGoesWithAllItHolds)
{
    // Declared outside the block, since it is needed after the directory object is gone.
    std::string path;
    {
        PrivateDirectory dir;
        path = dir.path();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Nested and not empty, so removing the top directory alone would fail.
        fs::create_directories(path + "/a/b");
        std::ofstream(path + "/a/b/TEST-junit-jupiter.xml") << "<testsuite/>";
    }
    EXPECT_FALSE(fs::exists(path));
}
