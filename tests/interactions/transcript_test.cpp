/*
 * Checks the functions that supply the Interactions window with text and paths, comparing their
 * results with fixed values. The first test turns engine events into transcript text, and the next
 * thins out completion candidates. The rest settle where the helper's jar lies, how it is started,
 * which class path the engine gets and which sources it takes in. Only the jar search and the
 * source listing rely on real files.
 */
#include "interactions/completion.h"
#include "interactions/helper.h"
#include "interactions/transcript.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace kestova;

TEST(Transcript, ShowsEachEvent)
{
    const struct {
        Frame event;
        // Empty for events that add nothing to the transcript, as opposed to a Shown with text. A
        // true second member accompanies errors, exceptions, err output and reported problems.
        std::optional<Shown> shown;
    } cases[] = {
        {{"value", {"x", "41"}}, Shown{"x ==> 41\n"}},
        {{"value", {"$1", "\"a\\nb\""}}, Shown{"$1 ==> \"a\\nb\"\n"}},
        {{"declared", {"created", "method", "twice(int)", ""}}, Shown{"created method twice(int)\n"}},
        {{"declared", {"modified", "class", "Cart", "however, it cannot be used until variable y is declared"}},
         Shown{"modified class Cart, however, it cannot be used until variable y is declared\n"}},
        {{"error", {"cannot find symbol\n  symbol:   variable y", "1", "x + y", "4"}},
         Shown{"Error: cannot find symbol\n  symbol:   variable y\nx + y\n    ^\n", true}},
        // Tabs kept, so the caret lines up; a column counts characters, not bytes.
        {{"error", {"';' expected", "3", "\t\xC3\xA9t\xC3\xA9 x", "4"}},
         Shown{"Error on line 3: ';' expected\n\t\xC3\xA9t\xC3\xA9 x\n\t   ^\n", true}},
        {{"exception", {"java.lang.ArithmeticException", "/ by zero", "\tat div (#2:1)\n"}},
         Shown{"Exception java.lang.ArithmeticException: / by zero\n\tat div (#2:1)\n", true}},
        {{"exception", {"java.lang.IllegalStateException", "", ""}},
         Shown{"Exception java.lang.IllegalStateException\n", true}},
        {{"out", {"no break"}}, Shown{"no break"}},
        {{"err", {"e\n"}}, Shown{"e\n", true}},
        {{"stopped", {}}, Shown{"Stopped.\n"}},
        {{"ended", {"3"}}, Shown{"The engine ended with code 3; started a new one.\n"}},
        {{"source-failed", {"/w/Cart.java", "cannot find symbol"}},
         Shown{"The engine could not take in /w/Cart.java: cannot find symbol\n", true}},
        {{"problem", {"an unknown request: x"}}, Shown{"The engine's helper reports an unknown request: x\n", true}},
        {{"ready", {}}, std::nullopt},
        {{"done", {"1"}}, std::nullopt},
    };
    for (const auto &c : cases) {
        // All cases share one expectation, so a failure needs the event's name to be found.
        SCOPED_TRACE(c.event.name);
        EXPECT_EQ(shownFor(c.event), c.shown);
    }
    EXPECT_EQ(echoedInput("int x = 1;"), "> int x = 1;\n");
    // Later lines are indented by two to line up behind the "> ", and a final line break does not
    // echo as an empty line.
    EXPECT_EQ(echoedInput("if (x) {\n  y();\n}\n"), "> if (x) {\n    y();\n  }\n");
    EXPECT_EQ(helperEndedText(true, 9), "The engine's helper ended unexpectedly (signal 9); a new one starts with the next input.\n");
    EXPECT_EQ(inputTooLongText(300000), "The input is too long to evaluate: 300000 bytes, at most 262144. Nothing was evaluated.\n");
}

TEST(Completion, EachCandidateOnceInTheEnginesOrder)
{
    // The first occurrence keeps its place, nothing is sorted, and the empty candidate is dropped.
    EXPECT_EQ(uniqueCandidates({"add(", "add(", "addAll(", "clear()", "add(", "", "addAll("}),
              (std::vector<std::string>{"add(", "addAll(", "clear()"}));
    EXPECT_EQ(uniqueCandidates({}), std::vector<std::string>{});
}

TEST(HelperPlaces, InstalledThenBuildTree)
{
    // The installed place is share beside the program's bin folder, and it comes before the build
    // tree.
    EXPECT_EQ(helperJarPlaces("/usr/bin", "/src/build/share/kestova"),
              (std::vector<std::string>{"/usr/share/kestova/kestova-interactions.jar",
                                        "/src/build/share/kestova/kestova-interactions.jar"}));
    // A trailing slash does not count as a folder of its own, and an empty build folder adds no
    // place.
    EXPECT_EQ(helperJarPlaces("/opt/k/bin/", ""), (std::vector<std::string>{"/opt/k/share/kestova/kestova-interactions.jar"}));
    // Found only through the build folder, so the jar must be built before this test runs.
    EXPECT_TRUE(findHelperJar("/nonexistent", KESTOVA_BUILD_SHARE_DIR));
    EXPECT_FALSE(findHelperJar("/nonexistent", "/nonexistent"));
    EXPECT_EQ(helperCommand("/j/java", "/x.jar"),
              (std::vector<std::string>{"/j/java", "-cp", "/x.jar", "io.kestova.interactions.Main"}));
    // A missing java is reported by an exception, a missing jar by an empty result.
    EXPECT_THROW(helperJava("/nonexistent", "/nonexistent"), KvError);
}

TEST(HelperPlaces, ClassPathOfTheActiveSource)
{
    RunSettings source;
    source.source = "/w/src/Cart.java";
    source.pathVariable = "/usr/bin";
    // With neither output folder nor class path set, the source's own folder is the whole result.
    EXPECT_EQ(interactionsClassPath(source, "/lib/a.jar"), "/w/src");
    source.classPath = "/lib/a.jar";
    source.outputDirectory = "../classes";
    // The output folder is resolved against the source's folder, /w/src/../classes becoming
    // /w/classes, and goes ahead of the class path.
    EXPECT_EQ(interactionsClassPath(source, "/lib/a.jar"), "/w/classes:/lib/a.jar");
    source.source = "/w/src/not-a-class.java";
    // A file name that is no Java class name makes the output folder drop out.
    EXPECT_EQ(interactionsClassPath(source, "/lib/a.jar"), "/lib/a.jar");
    EXPECT_EQ(interactionsClassPath(std::nullopt, ""), "");

    EXPECT_TRUE(onClassPath("/w/classes:/lib/a.jar", "/w/classes"));
    // Entries are compared whole after tidying, so a trailing slash or a "." makes no difference,
    // while /w/classes2 does not match by its beginning.
    EXPECT_TRUE(onClassPath("/w/classes/:/lib", "/w/classes"));
    EXPECT_TRUE(onClassPath("/lib:/w/./classes", "/w/classes/"));
    EXPECT_FALSE(onClassPath("/w/classes2:/lib", "/w/classes"));
    EXPECT_FALSE(onClassPath("", "/w/classes"));
}

TEST(HelperPlaces, SourcesOfTheUnnamedPackage)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kestova-sources-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // The stream is a temporary, closed at the end of the statement, so each file is complete
    // before it is read.
    const auto write = [&](const char *name, const char *text) { std::ofstream(dir / name) << text; };
    write("Main.java", "// no package\npublic class Main {}\n");
    write("Cart.java", "class Cart {}\n");
    write("Shop.java", "package shop; class Shop {}\n");
    write("notes.txt", "class Notes {}\n");
    // A folder whose name ends in .java must not be listed as a source.
    fs::create_directory(dir / "Dir.java");
    // Cart.java comes first although written second, since the order must not depend on the
    // folder's listing. The word package in Main.java's comment is not taken for a declaration.
    EXPECT_EQ(unnamedPackageSources((dir / "Main.java").string()),
              (std::vector<std::string>{(dir / "Cart.java").string(), (dir / "Main.java").string()}));
    // A source in a named package gets none, not even its unnamed neighbours.
    EXPECT_EQ(unnamedPackageSources((dir / "Shop.java").string()), std::vector<std::string>{});
    EXPECT_EQ(unnamedPackageSources((dir / "Missing.java").string()), std::vector<std::string>{});
    EXPECT_EQ(unnamedPackageSources("NONAME1"), std::vector<std::string>{});
    EXPECT_EQ(unnamedPackageSources(""), std::vector<std::string>{});
    fs::remove_all(dir);
}
