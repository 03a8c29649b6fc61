// Rules behind the editor's comforts: indentation, Go to Line, the place of
// a new window, the command line and outside changes to open files.
#include "editor/braces.h"
#include "app/cmdline.h"
#include "files/disksnapshot.h"
#include "editor/editorsettings.h"
#include "editor/gotoline.h"
#include "editor/indent.h"
#include "app/placement.h"
#include "settings/settings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;

// Feeds inputs to the editor's plain functions and compares what they return, without opening a
// window. The table tests walk their rows with EXPECT checks, which go on after a failure, and
// mostly label a failed row with its input. The tests share no state and can run in any order. The
// snapshot test needs real files: it works in a directory of its own, and its steps build on one
// another.
TEST(Indent, NewLineTakesThePreviousIndentAndOneLevelAfterABrace)
{
    const IndentStyle blanks{false, 4}, tabs{true, 4};
    // last is 0 when the line has nothing but its leading blanks. A brace adds one level to the
    // indent as it stands, without rounding to a stop: two blanks and a level of four give six.
    const struct { const char *leading; char last; IndentStyle style; const char *indent; } cases[] = {
        {"", 0, blanks, ""},
        {"", ';', blanks, ""},
        {"    ", ';', blanks, "    "},
        {"\t\t", ';', tabs, "\t\t"},
        {"", '{', blanks, "    "},
        {"", '{', tabs, "\t"},
        {"    ", '{', blanks, "        "},
        {"\t", '{', tabs, "\t\t"},
        {"  ", '{', blanks, "      "},
        {"    ", 0, blanks, "    "},  // a line of blanks only keeps them
        {"  \t ", 'x', blanks, "  \t "}, // mixed leading blanks kept as they are
    };
    for (const auto &c : cases)
        EXPECT_EQ(newLineIndent(c.leading, c.last, c.style), c.indent) << '"' << c.leading << c.last << '"';
}

TEST(Indent, ClosingBraceStepsBackOneLevel)
{
    const IndentStyle blanks{false, 4}, tabs{true, 4}, two{false, 2};
    // The step back is counted in columns and written anew in the style asked for. With a width of
    // 4, two tabs reach column 8 and go back to 4, which the blanks style writes as four blanks.
    const struct { const char *leading; IndentStyle style; const char *result; } cases[] = {
        {"", blanks, ""},
        {"  ", blanks, ""},
        {"    ", blanks, ""},
        {"        ", blanks, "    "},
        {"      ", blanks, "    "}, // between stops: back to the previous stop
        {"\t\t", tabs, "\t"},
        {"\t", tabs, ""},
        {"\t  ", tabs, "\t"},
        {"\t\t", blanks, "    "}, // a tab reaches the next stop
        {"    ", two, "  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outdentedIndent(c.leading, c.style), c.result) << '"' << c.leading << '"';
}

TEST(Indent, StyleOfTheFile)
{
    // Lines that start with a tab are weighed against lines that start with two or more blanks. A
    // single leading blank counts for neither: the comment row has three such lines and one tab
    // line, and still comes out as tabs.
    const struct { const char *text; bool fallback; bool tabs; } cases[] = {
        {"", false, false},
        {"", true, true},
        {"class A {\n\tint x;\n\tint y;\n}\n", false, true},
        {"class A {\r\n    int x;\r\n}\r\n", true, false},
        {"/**\n * one blank leads a comment\n * in both styles\n */\nclass A {\n\tint x;\n}\n", false, true},
        {"a\n\tb\n  c\n", false, false}, // a tie keeps the fallback
        {"a\n\tb\n  c\n", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indentsWithTabs(c.text, c.fallback), c.tabs) << c.text;
}

TEST(Braces, MatchNestedBracesOfTheSameKindInsideTheWindow)
{
    const std::string text = "f(a[1], {b(c)}) { ) ";
    // The text is 20 bytes long, so 99 lies past its end. From 18 the backward search meets ) at
    // 14 and 12, which use up the ( at 10 and 1. The { at 16 is not closed by the ) behind it,
    // which is of another kind.
    const struct { std::size_t at; std::optional<std::size_t> match; } cases[] = {
        {1, 14},           // ( skips the inner ( )
        {14, 1},
        {3, 5},
        {8, 13},
        {13, 8},
        {10, 12},
        {16, std::nullopt}, // unmatched within the text
        {18, std::nullopt}, // ) whose partner lies before: the inner ones are taken
        {0, std::nullopt},  // no brace
        {99, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findMatchingBrace(text, c.at), c.match) << c.at;
    // A search backward from index 0 and one forward from the last index have nothing to look at.
    // The index is unsigned, so a step below 0 would wrap round to a huge value.
    EXPECT_EQ(findMatchingBrace("}", 0), std::nullopt);
    EXPECT_EQ(findMatchingBrace("{", 0), std::nullopt);
}

TEST(GoToLine, ReadsLineAndColumnAndRefusesTheRest)
{
    // A line alone gets column 1, and too many digits give the largest long long instead of a
    // refusal. In 4:5:6 the part after the first colon is 5:6, so the refusal speaks of the
    // column. The zeros in refused rows are not compared.
    const struct { const char *text; bool ok; long long line, column; const char *why; } cases[] = {
        {"12", true, 12, 1, ""},
        {" 7 ", true, 7, 1, ""},
        {"3:9", true, 3, 9, ""},
        {"3 : 9", true, 3, 9, ""},
        {"99999999999999999999999", true, std::numeric_limits<long long>::max(), 1, ""},
        {"", false, 0, 0, "Enter a line number."},
        {"   ", false, 0, 0, "Enter a line number."},
        {"0", false, 0, 0, "The line must be 1 or more."},
        {"-3", false, 0, 0, "The line must be a number."},
        {"abc", false, 0, 0, "The line must be a number."},
        {"1e3", false, 0, 0, "The line must be a number."},
        {"4:", false, 0, 0, "Enter a column number."},
        {"4:x", false, 0, 0, "The column must be a number."},
        {"4:0", false, 0, 0, "The column must be 1 or more."},
        {"4:5:6", false, 0, 0, "The column must be a number."},
    };
    for (const auto &c : cases) {
        // No accepted input gives -1, so a place that was left alone can be told from one that was
        // written.
        LinePlace place{-1, -1};
        std::string why;
        EXPECT_EQ(parseLinePlace(c.text, place, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(place.line, c.line) << c.text;
            EXPECT_EQ(place.column, c.column) << c.text;
        } else {
            EXPECT_EQ(why, c.why) << c.text;
            EXPECT_EQ(place.line, -1) << "a refusal leaves the place alone: " << c.text;
        }
    }
    // The line is held between 1 and the line count, with 1 even for a count of 0. The column
    // passes unchanged, as the function is not told how long the line is.
    EXPECT_EQ(clampToLines({500, 3}, 40).line, 40);
    EXPECT_EQ(clampToLines({500, 3}, 40).column, 3);
    EXPECT_EQ(clampToLines({5, 1}, 0).line, 1);
    EXPECT_EQ(clampToLines({5, 1}, 40).line, 5);
}

TEST(Placement, CascadesAndWrapsInsideTheArea)
{
    // Both sides take about 0.866 of the area's, the square root of three quarters: 866 of 1000
    // and 693 of 800.
    const Place first = cascadePlace(1000, 800, std::nullopt, 30);
    EXPECT_EQ(first, (Place{0, 0, 866, 693}));
    const Place second = cascadePlace(1000, 800, first, 30);
    EXPECT_EQ(second, (Place{30, 30, 866, 693}));
    // Fits exactly, then would reach past the right edge: back to the corner.
    EXPECT_EQ(cascadePlace(1000, 800, Place{104, 10, 866, 693}, 30).x, 134);
    // 105 + 30 + 866 is 1001, one more than the width, while the row before it ends at exactly
    // 1000.
    EXPECT_EQ(cascadePlace(1000, 800, Place{105, 10, 866, 693}, 30), first);
    // Here the height decides: 90 + 30 + 693 is 813, more than 800, and x goes back to 0 together
    // with y.
    EXPECT_EQ(cascadePlace(1000, 800, Place{0, 90, 866, 693}, 30), first);
    // The area shrank since the last one was placed.
    EXPECT_EQ(cascadePlace(400, 300, Place{600, 500, 866, 693}, 30), cascadePlace(400, 300, std::nullopt, 30));
}

TEST(CommandLine, HelpVersionFilesAndRefusals)
{
    using A = CommandLine::Action;
    // Help and version win over file names, and help also over an unknown option before it. After
    // -- a word is a file whatever it begins with, and a lone - is one too. Of several files the
    // first is taken.
    const struct { std::vector<std::string> args; A action; const char *file; } cases[] = {
        {{"kestova"}, A::Start, ""},
        {{"kestova", "Hello.java"}, A::Start, "Hello.java"},
        {{"kestova", "a.java", "b.java"}, A::Start, "a.java"},
        {{"kestova", "--help"}, A::Help, ""},
        {{"kestova", "a.java", "--version"}, A::Version, ""},
        {{"kestova", "-x", "--help"}, A::Help, ""},
        {{"kestova", "--", "-odd.java"}, A::Start, "-odd.java"},
        {{"kestova", "--", "--help"}, A::Start, "--help"},
        {{"kestova", "./-odd.java"}, A::Start, "./-odd.java"},
        {{"kestova", "-"}, A::Start, "-"},
        {{"kestova", "-odd.java"}, A::Refuse, ""},
        {{"kestova", "--halp", "a.java"}, A::Refuse, ""},
    };
    for (const auto &c : cases) {
        const CommandLine line = parseCommandLine(c.args, "9.8");
        EXPECT_EQ(line.action, c.action) << c.args.back();
        EXPECT_EQ(line.file, c.file) << c.args.back();
    }
    EXPECT_EQ(parseCommandLine({"kestova", "--version"}, "9.8").message, "kestova 9.8\n");
    EXPECT_NE(parseCommandLine({"kestova", "--help"}, "9.8").message.find("TOLVANE.INI"), std::string::npos);
    EXPECT_NE(parseCommandLine({"kestova", "--halp"}, "9.8").message.find("--halp"), std::string::npos);
}

TEST(DiskSnapshot, TellsChangesDeletionsAndReplacements)
{
    const fs::path dir = fs::temp_directory_path() / ("kestova_snapshot_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "A.java").string();
    // The temporary stream ends with the statement, so the bytes are written out and the file is
    // closed before the next snapshot.
    const auto write = [&](const std::string &path, const char *text) { std::ofstream(path) << text; };

    write(file, "one");
    const DiskSnapshot known = takeSnapshot(file);
    EXPECT_TRUE(known.exists);
    EXPECT_EQ(compareSnapshots(known, takeSnapshot(file)), DiskChange::None);

    // Same size, written again: the nanosecond time tells it.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::nanoseconds(1));
    EXPECT_EQ(compareSnapshots(known, takeSnapshot(file)), DiskChange::Changed);

    // Replaced by a rename with the very same size and time: the inode tells it.
    const DiskSnapshot before = takeSnapshot(file);
    write((dir / "new").string(), "two");
    // The time is copied before the rename, which puts the new file in the old one's place and so
    // ends the chance to read it.
    fs::last_write_time(dir / "new", fs::last_write_time(file));
    fs::rename(dir / "new", file);
    EXPECT_EQ(compareSnapshots(before, takeSnapshot(file)), DiskChange::Changed);

    const DiskSnapshot present = takeSnapshot(file);
    fs::remove(file);
    const DiskSnapshot gone = takeSnapshot(file);
    EXPECT_FALSE(gone.exists);
    EXPECT_EQ(compareSnapshots(present, gone), DiskChange::Deleted);
    // A file that is still missing is no change, so a caller that keeps the newer snapshot hears
    // of a deletion once.
    EXPECT_EQ(compareSnapshots(gone, takeSnapshot(file)), DiskChange::None);
    write(file, "back");
    EXPECT_EQ(compareSnapshots(gone, takeSnapshot(file)), DiskChange::Changed);
    EXPECT_FALSE(takeSnapshot(dir.string()).exists) << "a directory is no file";
    fs::remove_all(dir);
}

TEST(EditorSettings, ReadWithDefaultsForWhatIsMissingOrOutOfRange)
{
    // A value out of range falls back to the default and is not pulled to the nearest limit: 16 is
    // kept, 17 gives 4. A switch takes 0 or 1, so 2, yes and -1 leave it at its default.
    const struct { const char *text; EditorSettings settings; } cases[] = {
        {"", {true, true, 4, false}},
        {"[Editor]\nHighlighting=0\nLineNumbers=0\nTabWidth=8\nIndentWithTabs=1\n", {false, false, 8, true}},
        {"[editor]\nhighlighting=2\nLineNumbers=yes\nTabWidth=0\nIndentWithTabs=-1\n", {true, true, 4, false}},
        {"[Editor]\nTabWidth=16\n", {true, true, 16, false}},
        {"[Editor]\nTabWidth=17\n", {true, true, 4, false}},
        {"[Setup]\nTabWidth=2\n", {true, true, 4, false}}, // another section's key
    };
    for (const auto &c : cases)
        EXPECT_EQ(editorSettingsFrom(SettingValues::fromText(c.text)), c.settings) << c.text;

    SettingValues values;
    // Three of the four values differ from the defaults, so losing one of those keys between
    // storing and reading would show.
    const EditorSettings chosen{false, true, 2, true};
    storeEditorSettings(values, chosen);
    EXPECT_EQ(editorSettingsFrom(values), chosen);

    // Case is ignored, but the whole name has to match, so Systems does not count.
    for (const char *face : {"System", "system", "MS Sans Serif", "ms sans serif"})
        EXPECT_TRUE(isUnchosenFace(face)) << face;
    for (const char *face : {"", "Courier", "DejaVu Sans Mono", "Systems"})
        EXPECT_FALSE(isUnchosenFace(face)) << face;
}
