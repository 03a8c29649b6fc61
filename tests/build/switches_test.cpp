/*
 * Checks the path from ticked switch boxes to a finished javac command. The early tests cover the
 * boxes as stored text, as shown text and as separate arguments. The later ones build on that and
 * add the source root, working directory, encoding and list file. Tests are mostly tables whose
 * rows pair inputs with expected results; ticked() builds the boxes for a row and states() reduces
 * boxes to their ticks for comparing. The compiler check and the long file list work on real files
 * and clean up after themselves.
 */
#include "build/compilecommand.h"
#include "build/switches.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

// Starts from the full set of boxes, so the result is in box order whatever the order of the
// captions. A caption that no box has is dropped silently: a misspelt one in a table shows up as a
// missing tick.
std::vector<SwitchBox> ticked(std::initializer_list<std::string_view> captions)
{
    std::vector<SwitchBox> boxes = makeSwitchBoxes();
    // Each box gets the result of the search, true or false, so a tick it already had does not
    // survive.
    for (SwitchBox &box : boxes)
        box.checked = std::find(captions.begin(), captions.end(), box.caption) != captions.end();
    return boxes;
}

// Keeps the ticks by position alone, so two results can be compared only if both lists have the
// same box order, as lists from makeSwitchBoxes() do.
std::vector<bool> states(const std::vector<SwitchBox> &boxes)
{
    std::vector<bool> out;
    for (const SwitchBox &box : boxes)
        out.push_back(box.checked);
    return out;
}

} // namespace

// The text follows the boxes: "deprecation" is listed before "nowarn" in the third row, yet comes
// out after it. The last row ticks all the captions in a mixed order and so fixes the whole
// sequence.
TEST(SwitchesOptionsText, CaptionsInBoxOrderNotTickOrder)
{
    const struct { std::initializer_list<std::string_view> on; const char *text; } cases[] = {
        {{}, ""},
        {{"g", "deprecation"}, "g deprecation"},
        {{"deprecation", "nowarn"}, "nowarn deprecation"},
        {{"O"}, "O"},
        {{"deprecation", "nowrite", "verbose", "nowarn", "depend", "debug", "O", "g"},
         "g O debug depend nowarn verbose nowrite deprecation"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OptionsText(ticked(c.on)), c.text);
}

// The value is cut into words, and a word ticks a box only when it equals the whole caption apart
// from case. Unknown words are passed over without an error: "gg debugx bogus" ticks nothing. As
// ticks are only added, a caller who wants exactly the stored state must start from unticked
// boxes.
TEST(SwitchesApplyOptionsText, TicksMatchingWordsAndNeverUnticks)
{
    const struct {
        std::initializer_list<std::string_view> before;
        const char *value;
        std::initializer_list<std::string_view> after;
    } cases[] = {
        {{}, "g deprecation", {"g", "deprecation"}},
        {{}, "G o DEBUG", {"g", "O", "debug"}},           // case does not matter
        {{}, "   nowarn    verbose  ", {"nowarn", "verbose"}}, // runs of blanks give no empty words
        {{}, "-g", {}},                                    // the stored words are bare
        {{}, "g\tO", {}},                                  // only the blank splits
        {{}, "g,O", {}},
        {{}, "gg debugx bogus", {}},
        {{}, "depend depend", {"depend"}},
        {{"nowarn", "O"}, "g", {"nowarn", "O", "g"}},      // ticks stay
        {{"nowrite"}, "", {"nowrite"}},
    };
    for (const auto &c : cases) {
        std::vector<SwitchBox> boxes = ticked(c.before);
        ApplyOptionsText(c.value, boxes);
        // The expected captions go through ticked() as well, so their order in a row has no
        // meaning. The quotes in the failure message make blanks at the ends of the value visible.
        EXPECT_EQ(states(boxes), states(ticked(c.after))) << '"' << c.value << '"';
    }
}

TEST(SwitchesApplyOptionsText, EveryTickCombinationSurvivesStoring)
{
    // Bit i of the mask ticks box i, and eight boxes give 256 masks. Mask 5, binary 101, ticks
    // boxes 0 and 2 and is stored as "g debug". A ninth box would stay unticked in all rounds, so
    // the limit must grow with the list.
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::vector<SwitchBox> boxes = makeSwitchBoxes();
        for (unsigned i = 0; i < boxes.size(); ++i)
            boxes[i].checked = (mask >> i) & 1u;
        const std::string stored = OptionsText(boxes);
        // Loading skips runs of blanks, so the round trip alone would not notice an extra blank
        // left by an unticked box.
        EXPECT_EQ(stored.find("  "), std::string::npos) << stored;
        // Loading only adds ticks, so this relies on new boxes being unticked. A box ticked from
        // the start would fail at mask 0, whose stored text is empty.
        std::vector<SwitchBox> loaded = makeSwitchBoxes();
        ApplyOptionsText(stored, loaded);
        EXPECT_EQ(states(loaded), states(boxes)) << stored;
    }
}

// Both functions take the same input, but the shown text joins the parts with blanks and so loses
// where one value ends. With "/my classes " and " a b" it has two blanks on either side of
// "-classpath"; the argument list keeps each value whole. An empty value drops its switch too,
// while a single blank counts as a value.
TEST(SwitchesCompilerSwitches, ShownTextAndArguments)
{
    using Args = std::vector<std::string>;
    const struct {
        std::initializer_list<std::string_view> on;
        const char *dir, *classPath, *shown;
        Args args;
    } cases[] = {
        {{}, "", "", "", {}},
        {{"g", "deprecation"}, "/srv/classes", "", "-g -deprecation -d /srv/classes",
         {"-g", "-deprecation", "-d", "/srv/classes"}},
        {{}, "", "lib/a.jar:.", "-classpath lib/a.jar:.", {"-classpath", "lib/a.jar:."}},
        {{"nowarn", "deprecation"}, "out", "cp", "-nowarn -deprecation -d out -classpath cp",
         {"-nowarn", "-deprecation", "-d", "out", "-classpath", "cp"}},
        // Values go as they stand: a path with blanks is one argument, never trimmed or quoted.
        {{"O"}, "/my classes ", " a b", "-O -d /my classes  -classpath  a b",
         {"-O", "-d", "/my classes ", "-classpath", " a b"}},
        {{}, " ", "", "-d  ", {"-d", " "}},
    };
    for (const auto &c : cases) {
        const auto boxes = ticked(c.on);
        EXPECT_EQ(CompilerSwitches(boxes, c.dir, c.classPath), c.shown);
        EXPECT_EQ(compilerSwitchArguments(boxes, c.dir, c.classPath), c.args) << c.shown;
    }
}

TEST(SwitchesNames, QuoteIfSpacedAndCompilerFileName)
{
    const struct { const char *in, *out; } quoted[] = {
        {"Hello.java", "Hello.java"},
        {"/home/u/My Java/Hello.java", "\"/home/u/My Java/Hello.java\""},
        {" ", "\" \""},
        {"a\tb", "a\tb"},                       // only the blank counts
        {"\"a b\"", "\"\"a b\"\""},             // quotes already there are not looked at
        {"", ""},
    };
    for (const auto &c : quoted)
        EXPECT_EQ(QuoteIfSpaced(c.in), c.out) << c.in;

    // An empty directory gives the bare name. Otherwise a slash is added only where the directory
    // does not end in one, so "/" gives "/javac" and not "//javac".
    const struct { const char *in, *out; } compilers[] = {
        {"", "javac"},
        {"/usr/lib/jvm/java-17/bin", "/usr/lib/jvm/java-17/bin/javac"},
        {"/usr/lib/jvm/java-17/bin/", "/usr/lib/jvm/java-17/bin/javac"},
        {"/", "/javac"},
        {" /opt/jdk bin ", " /opt/jdk bin /javac"},
    };
    for (const auto &c : compilers)
        EXPECT_EQ(compilerFileName(c.in), c.out) << c.in;
}

TEST(SwitchesCompilerCheck, NeedsARegularFileNamedJavac)
{
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("kestova-switches-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "jdk" / "bin");
    // Here "javac" is itself a directory, so a check that merely asked whether the name exists
    // would accept it.
    fs::create_directories(dir / "fake" / "javac");
    fs::create_directories(dir / "linked");
    // The temporary stream closes the file at the end of the statement. The file gets no execute
    // permission, so its acceptance below shows that the check does not ask for one.
    std::ofstream(dir / "jdk" / "bin" / "javac") << "#!/bin/sh\n";
    fs::create_symlink(dir / "jdk" / "bin" / "javac", dir / "linked" / "javac");
    const std::string root = dir.string();

    // No value means no problem. Otherwise the message ends with the full name that was tried,
    // joined as compilerFileName() does it: "/nowhere/" gives "/nowhere/javac" with one slash.
    EXPECT_EQ(compilerPathProblem(""), std::nullopt);
    EXPECT_EQ(compilerPathProblem(root + "/jdk/bin"), std::nullopt);
    EXPECT_EQ(compilerPathProblem(root + "/jdk/bin/"), std::nullopt);
    EXPECT_EQ(compilerPathProblem(root + "/linked"), std::nullopt);
    EXPECT_EQ(compilerPathProblem(root + "/fake"), "Error!: Unable to find Java Compiler:" + root + "/fake/javac");
    EXPECT_EQ(compilerPathProblem(root + "/nowhere/"),
              "Error!: Unable to find Java Compiler:" + root + "/nowhere/javac");
    EXPECT_EQ(compilerPathProblem(root + "/jdk/bin "),
              "Error!: Unable to find Java Compiler:" + root + "/jdk/bin /javac"); // not trimmed
    fs::remove_all(dir);
}

TEST(CompileCommandLine, RunsInTheSourceRootAndSearchesItForSources)
{
    using Argv = std::vector<std::string>;
    // Relative captions are resolved against the directory the test runs in, so the expected root
    // can only be put together at run time.
    const std::string here = fs::current_path().native();
    const struct {
        const char *caption, *text;
        // Filled by position: compiler directory, class output directory, class path, boxes, then
        // the text of further switches.
        CompileOptions options;
        Argv argv;
        std::string shown, directory;
    } cases[] = {
        {"/home/u/src/A.java", "", {"", "", "", {}},
         {"javac", "-encoding", "UTF-8", "/home/u/src/A.java", "-sourcepath", "/home/u/src"}, "/home/u/src/A.java",
         "/home/u/src"},
        {"/A.java", "", {"/opt/jdk/bin/", "", "", {}},
         {"/opt/jdk/bin/javac", "-encoding", "UTF-8", "/A.java", "-sourcepath", "/"}, "/A.java", "/"},
        {"/p/shop/Main.java", "package shop;", {"", "", "", {}},
         {"javac", "-encoding", "UTF-8", "/p/shop/Main.java", "-sourcepath", "/p"}, "/p/shop/Main.java", "/p"},
        // A relative caption names the file from the root, and a relative
        // compiler directory still means the program's.
        {"docs/shop/My File.java", "package shop;", {"jdk/bin", "", "", {}},
         {"/work/jdk/bin/javac", "-encoding", "UTF-8", "shop/My File.java", "-sourcepath", here + "/docs"},
         "\"docs/shop/My File.java\"", here + "/docs"},
        {"/p q/B.java", "",
         {"", "/out dir", "a b:c", ticked({"g", "deprecation"})},
         {"javac", "-g", "-deprecation", "-d", "/out dir", "-classpath", "a b:c", "-encoding", "UTF-8", "/p q/B.java",
          "-sourcepath", "/p q"},
         "\"/p q/B.java\"", "/p q"},
        // javac would split a root holding ':'; named from itself, it stays whole.
        {"/p/a:b/A.java", "", {"", "", "", {}},
         {"javac", "-encoding", "UTF-8", "/p/a:b/A.java", "-sourcepath", "."}, "/p/a:b/A.java", "/p/a:b"},
        // The user's own source path wins.
        {"/p/A.java", "", {"", "", "", {}, "-sourcepath /s"},
         {"javac", "-sourcepath", "/s", "-encoding", "UTF-8", "/p/A.java"}, "/p/A.java", "/p"},
        {"/p/A.java", "", {"", "", "", {}, "--source-path /s"},
         {"javac", "--source-path", "/s", "-encoding", "UTF-8", "/p/A.java"}, "/p/A.java", "/p"},
        {"/p/A.java", "", {"", "", "", {}, "--source-path=/s"},
         {"javac", "--source-path=/s", "-encoding", "UTF-8", "/p/A.java"}, "/p/A.java", "/p"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        // The root must be worked out first, from the caption and the package line.
        // "/p/shop/Main.java" with "package shop;" gives "/p", one folder up for the one package
        // part; without a package line it is the file's own folder. "/work" is the base for a
        // relative compiler directory, which is why "jdk/bin" becomes "/work/jdk/bin/javac".
        const CompileCommand command =
            compileCommand(c.options, c.caption, sourceRootOf(c.caption, c.text), "/work", SourceEncoding::Utf8);
        EXPECT_EQ(command.argv, c.argv);
        EXPECT_EQ(command.shownName, c.shown);
        EXPECT_EQ(command.workingDirectory, c.directory);
        EXPECT_FALSE(command.argumentFile);
    }
}

TEST(CompileCommandLine, MoreSwitchesFollowTheOptionsSwitchesAndTheLineShowsWhatRan)
{
    CompileOptions options{"/opt/jdk/bin", "/out dir", "", ticked({"g"})};
    // The text is split much as a shell would do it: runs of blanks separate, and single quotes
    // hold "-Aname=a b" together and are dropped. Variables are not expanded, so $HOME reaches
    // javac as those five characters.
    options.moreSwitches = "-Xlint:all  -Xmaxerrs 500 '-Aname=a b' $HOME";
    const CompileCommand command = compileCommand(options, "/my src/A.java", sourceRootOf("/my src/A.java", ""),
                                                  "/work", SourceEncoding::Utf8);
    EXPECT_EQ(command.argv, (std::vector<std::string>{"/opt/jdk/bin/javac", "-g", "-d", "/out dir", "-Xlint:all",
                                                      "-Xmaxerrs", "500", "-Aname=a b", "$HOME", "-encoding",
                                                      "UTF-8", "/my src/A.java", "-sourcepath", "/my src"}));
    // Arguments with a blank or a dollar sign are quoted again, so a shell given this line would
    // pass on the same arguments.
    EXPECT_EQ(command.shownCommand, "cd '/my src' && /opt/jdk/bin/javac -g -d '/out dir' -Xlint:all -Xmaxerrs 500 "
                                    "'-Aname=a b' '$HOME' -encoding UTF-8 '/my src/A.java' -sourcepath '/my src'");
}

TEST(CompileCommandLine, NamesTheEncodingTheDocumentIsShownIn)
{
    // Options and root are the same for both calls, so the encoding name is the one thing that may
    // differ between the two argument lists.
    const CompileOptions options{"", "", "", ticked({"g"})};
    const SourceRoot root = sourceRootOf("/s/A.java", "");
    EXPECT_EQ(compileCommand(options, "/s/A.java", root, "/work", SourceEncoding::Latin1).argv,
              (std::vector<std::string>{"javac", "-g", "-encoding", "ISO-8859-1", "/s/A.java", "-sourcepath", "/s"}));
    EXPECT_EQ(compileCommand(options, "/s/A.java", root, "/work", SourceEncoding::Utf8).argv,
              (std::vector<std::string>{"javac", "-g", "-encoding", "UTF-8", "/s/A.java", "-sourcepath", "/s"}));
}

// Every file of the program in one call, named from the root; a list too
// long for a command line goes into a file of javac's own "@" kind.
TEST(CompileCommandLine, CompileAllNamesTheFilesFromTheRoot)
{
    const CompileOptions options{"", "", "", ticked({"g"})};
    // Names relative to the root work because the command also runs there: "/p q/shop/B.java"
    // becomes "shop/B.java".
    CompileCommand command = compileAllCommand(options, "/p q", {"/p q/A.java", "/p q/shop/B.java"}, "/work",
                                               SourceEncoding::Utf8);
    EXPECT_EQ(command.argv, (std::vector<std::string>{"javac", "-g", "-encoding", "UTF-8", "A.java", "shop/B.java",
                                                      "-sourcepath", "/p q"}));
    EXPECT_EQ(command.shownName, "\"/p q\"");
    EXPECT_EQ(command.workingDirectory, "/p q");
    EXPECT_FALSE(command.argumentFile);

    std::vector<std::string> files;
    std::size_t length = 0;
    // Adds files until their names just pass the limit. Each counts without the three characters
    // of "/p/" but with one for a separator, hence less 2: "/p/folder with a long
    // name/Class0.java" has 38 characters and counts 36.
    for (int i = 0; length <= argumentFileAbove; ++i) {
        files.push_back("/p/folder with a long name/Class" + std::to_string(i) + ".java");
        length += files.back().size() - 2;
    }
    // Blank, quote, backslash and "#" all have a meaning in a javac argument file. The name must
    // therefore be written in quotes, with its quote and backslash escaped, as the end of the text
    // is checked for below.
    files.push_back("/p/a \"b\\c#.java");
    command = compileAllCommand(options, "/p", files, "/work", SourceEncoding::Latin1);
    // Stops the test here if there is no list, since the next lines use it.
    ASSERT_TRUE(command.argumentFile);
    const std::string list = command.argumentFile->name();
    // The list stands exactly where the file names would; the other switches stay on the command
    // line.
    EXPECT_EQ(command.argv, (std::vector<std::string>{"javac", "-g", "-encoding", "ISO-8859-1", "@" + list,
                                                      "-sourcepath", "/p"}));
    struct stat st {};
    ASSERT_EQ(::stat(list.c_str(), &st), 0);
    // Masks off the file type bits; what is left must let the owner alone read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(list);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(text.starts_with("\"folder with a long name/Class0.java\"\n\"folder with a long name/Class1.java\"\n"));
    // The special name is last, so the last numbered class is at size() - 2, and its index is also
    // its number.
    EXPECT_TRUE(text.ends_with("\"folder with a long name/Class" + std::to_string(files.size() - 2) +
                               ".java\"\n\"a \\\"b\\\\c#.java\"\n"));
    command.argumentFile->remove();
    EXPECT_NE(::access(list.c_str(), F_OK), 0);
    // Its last holder's end removes it too.
    command = compileAllCommand(options, "/p", files, "/work", SourceEncoding::Utf8);
    // The name is copied, as it is still needed after the holder is gone.
    const std::string again = command.argumentFile->name();
    EXPECT_EQ(::access(again.c_str(), F_OK), 0);
    command.argumentFile.reset();
    EXPECT_NE(::access(again.c_str(), F_OK), 0);
}

// javac takes a source only by its ".java" name; anything else it refuses
// as an option it does not know.
TEST(CompileCommandLine, OnlyJavaSourcesAreCompiled)
{
    for (const char *caption : {"Hello.java", "/home/u/shop/Main.java", "my dir.java/A.java", "a b.java"})
        EXPECT_TRUE(isJavaSource(caption)) << caption;
    // The ending must match in case and belong to the last part of the path, with something before
    // it: ".java" alone is refused, and so is a file in a folder called "work.java".
    for (const char *caption : {"page.html", "/home/u/Hello.JAVA", "Hello.jav", "NONAME1", ".java", "/src/.java",
                                "Hello.java.txt", "/work.java/readme"})
        EXPECT_FALSE(isJavaSource(caption)) << caption;
}
