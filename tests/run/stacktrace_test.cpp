/*
 * Checks the reading of Java stack trace lines and the step from a frame to a source file on disk.
 * The parser and the header check are given single lines as text. The lookup is given hand-made
 * frames of the type the parser returns, and searches a temporary tree with two source roots.
 */
#include "run/stacktrace.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

TEST(StackTrace, Frames)
{
    const struct {
        const char *line;
        const char *className, *method, *file;
        long number;
    } frames[] = {
        {"\tat Hello.main(Hello.java:5)", "Hello", "main", "Hello.java", 5},
        {"\tat a.b.Tool$Inner.lambda$run$0(Tool.java:12)\n", "a.b.Tool$Inner", "lambda$run$0", "Tool.java", 12},
        {"\tat java.base/java.util.ArrayList.get(ArrayList.java:427)", "java.util.ArrayList", "get", "ArrayList.java",
         427},
        {"\tat app//a.B.<init>(B.java:3)\r", "a.B", "<init>", "B.java", 3},
        {"        at x.Y.z(My File.java:7)", "x.Y", "z", "My File.java", 7},
    };
    // A module or loader prefix up to the last slash is dropped, so
    // java.base/java.util.ArrayList.get gives the class java.util.ArrayList. The method is what
    // follows the last dot before the parenthesis, and a line ending may still be attached.
    for (const auto &f : frames) {
        SCOPED_TRACE(f.line);
        const auto frame = parseStackFrame(f.line);
        // This has to be an ASSERT: the lines below dereference the optional, which must not be
        // done when it is empty.
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->className, f.className);
        EXPECT_EQ(frame->method, f.method);
        EXPECT_EQ(frame->file, f.file);
        EXPECT_EQ(frame->line, f.number);
    }
    // A frame needs a class, a method, a bare file name and a whole line number from 1 up.
    // 99999999999 is refused although a 64-bit long could hold it.
    for (const char *plain : {"\tat jdk.internal.reflect.NativeMethodAccessorImpl.invoke0(Native Method)",
                              "\tat Foo.bar(Unknown Source)", "\tat Foo.bar(Foo.java)", "\tat Foo.bar(Foo.java:)",
                              "\tat Foo.bar(Foo.java:0)", "\tat Foo.bar(Foo.java:12x)", "\tat bar(Foo.java:3)",
                              "\tat Foo.bar(../x/Foo.java:3)", "\tat Foo.bar(Foo.java:99999999999)",
                              "\t... 3 more", "at noon (Foo.java:3", "Hello.java:5: error: x", "",
                              // Empty parts of a name would lead outside every root.
                              "\tat ....etc.X.m(passwd:1)", "\tat .a.B.m(B.java:1)", "\tat a..B.m(B.java:1)",
                              "\tat a.B..m(B.java:1)", "\tat a.B.(B.java:1)", "\tat .m(B.java:1)",
                              "\tat java.base/.etc.X.m(passwd:1)", "\tat a.B.m(..:1)", "\tat a.B.m(.:1)"}) {
        EXPECT_FALSE(parseStackFrame(plain)) << plain;
    }
}

TEST(StackTrace, Headers)
{
    EXPECT_TRUE(isTraceHeader("Exception in thread \"main\" java.lang.IllegalStateException: bad"));
    EXPECT_TRUE(isTraceHeader("Caused by: java.io.IOException: gone"));
    EXPECT_FALSE(isTraceHeader("\tat Hello.main(Hello.java:5)"));
    // Shares its first nine letters with a real header, so matching the word Exception alone would
    // not be enough.
    EXPECT_FALSE(isTraceHeader("Exceptions are fine"));
    EXPECT_FALSE(isTraceHeader("  Caused by: indented"));
}

TEST(StackTrace, SourcesBesideTheRunningOneOrInTheirPackageUnderARoot)
{
    std::string pattern = (fs::temp_directory_path() / "kestova-trace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // top lies above both roots and gets an etc/passwd of its own, which a lookup that climbed out
    // of a root would find.
    const fs::path top(pattern), root = top / "src", lib = top / "lib";
    fs::create_directories(root / "a/b");
    fs::create_directories(root / "util");
    fs::create_directories(lib / "shared");
    fs::create_directories(top / "etc");
    for (const fs::path &file : {root / "a/b/Tool.java", root / "a/b/Helper.java", root / "util/Text.java",
                                lib / "shared/Strings.java", lib / "util/Text.java", top / "etc/passwd"}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "class X {}";
    }
    // Has the name of a source but is a directory, so a test for mere existence would wrongly
    // accept it.
    fs::create_directories(root / "a/b/Dir.java");

    const std::string dir = (root / "a/b").string();
    // The order decides: util/Text.java is in both src and lib, and src wins. The jar between them
    // is never created, and the search must go on past it to reach shared/Strings.java in lib.
    const std::vector<std::string> roots{root.string(), (top / "lib.jar").string(), lib.string()};
    const struct {
        const char *className, *file;
        // An empty path stands for no source found and compares equal to an empty result.
        fs::path found;
    } cases[] = {
        {"a.b.Tool", "Tool.java", root / "a/b/Tool.java"},
        {"a.b.Tool$1", "Tool.java", root / "a/b/Tool.java"},
        {"a.b.Other", "Helper.java", root / "a/b/Helper.java"}, // a second class in a file of its own name
        {"util.Text", "Text.java", root / "util/Text.java"},    // the first root that has it
        {"shared.Strings", "Strings.java", lib / "shared/Strings.java"}, // a class path directory
        {"java.util.ArrayList", "ArrayList.java", ""},
        {"util.Gone", "Gone.java", ""},
        {"a.b.Dir", "Dir.java", ""}, // a directory is no source
        {"Text", "Text.java", ""},   // no package: beside the running source only
        {"etc.X", "passwd", ""},     // only under a root, never above one
    };
    for (const auto &c : cases) {
        const StackFrame frame{c.className, "m", c.file, 1};
        EXPECT_EQ(findFrameSource(frame, dir, roots), c.found.string()) << c.className;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the tree is removed even
    // after a failed row.
    fs::remove_all(top);
}

} // namespace
