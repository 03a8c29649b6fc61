/*
 * Takes the input history through a full round in a temporary folder made for each test: entries
 * are added, saved as one escaped line each, read into a second History and compared. A save's
 * result tests true when it failed, so success is asserted with ASSERT_FALSE. Walking back and
 * forward needs no file. The default path is checked by setting environment variables, which stay
 * changed for the rest of the process.
 */
#include "interactions/history.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace kestova;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs this writable string, and dir is taken
        // from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "kestova-history-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

} // namespace

TEST_F(HistoryTest, KeepsEntriesOfAnyTextAcrossASave)
{
    // The s suffix keeps the text after the NUL; a plain literal would end there.
    const std::vector<std::string> entries = {
        "int x = 41;", "if (x > 0) {\n    x++;\n}", "\"back\\\\slash\\n\"", "cr\r\nlf", "ends in \\", "nul\0inside"s};
    History h;
    for (const auto &e : entries)
        h.add(e);
    h.add(entries.back()); // a repeat of the newest is not kept twice
    h.add("");
    const fs::path file = dir / "kestova" / "interactions.history";
    // The kestova folder does not exist yet, so this save has to create it.
    ASSERT_FALSE(h.save(file.string()));
    // Backslashes are doubled so that a typed \n (two characters) stays distinct from a line
    // break, which becomes \n itself. NUL goes out unchanged.
    EXPECT_EQ(read(file), "int x = 41;\nif (x > 0) {\\n    x++;\\n}\n\"back\\\\\\\\slash\\\\n\"\ncr\\r\\nlf\nends in \\\\\nnul\0inside\n"s);
    History again;
    again.load(file.string());
    EXPECT_EQ(again.entries(), entries);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "kestova"), fs::directory_iterator()), 1);
}

TEST_F(HistoryTest, KeepsTheNewestThousand)
{
    History h;
    for (int i = 0; i < 1005; ++i)
        h.add("entry " + std::to_string(i));
    ASSERT_EQ(h.entries().size(), History::limit);
    // Of entries 0 to 1004 the oldest five are dropped.
    EXPECT_EQ(h.entries().front(), "entry 5");
    const fs::path file = dir / "h";
    ASSERT_FALSE(h.save(file.string()));
    // A file written longer by hand is cut to the newest thousand when read.
    std::ofstream(file, std::ios::app) << "extra 1\nextra 2\n";
    History again;
    again.load(file.string());
    ASSERT_EQ(again.entries().size(), History::limit);
    // The file now has 1002 lines, so entries 5 and 6 go.
    EXPECT_EQ(again.entries().front(), "entry 7");
    EXPECT_EQ(again.entries().back(), "extra 2");
    History missing;
    missing.load((dir / "none").string());
    EXPECT_TRUE(missing.entries().empty());
}

TEST_F(HistoryTest, WalksBackAndForwardToTheDraft)
{
    History h;
    EXPECT_FALSE(h.back("draft"));
    h.add("one");
    h.add("two");
    // The first step back sets the draft aside; the text passed by later steps is ignored.
    EXPECT_EQ(h.back("draft"), "two");
    EXPECT_EQ(h.back("ignored"), "one");
    EXPECT_FALSE(h.back("ignored"));
    EXPECT_EQ(h.forward(), "two");
    EXPECT_EQ(h.forward(), "draft");
    EXPECT_FALSE(h.forward());
    // A new input ends the walk.
    EXPECT_EQ(h.back("x"), "two");
    h.add("three");
    EXPECT_EQ(h.back(""), "three");
}

TEST_F(HistoryTest, FailedSaveSaysWhyAndKeepsTheOldFile)
{
    const fs::path file = dir / "h";
    std::ofstream(file) << "old\n";
    History h;
    h.add("new");
    ::chmod(dir.c_str(), 0500);
    // Mode 0500 does not hold root back, so the save may succeed then and its checks are skipped.
    const bool root = ::geteuid() == 0;
    const auto error = h.save(file.string());
    ::chmod(dir.c_str(), 0700);
    if (!root) {
        EXPECT_TRUE(error);
        EXPECT_EQ(read(file), "old\n");
    }
    // A directory where the file's folder should be.
    const auto blocked = h.save((dir / "h" / "x" / "y").string());
    // h is a regular file, so no folder can be made under it, even by root.
    EXPECT_TRUE(blocked);
}

TEST(HistoryPath, FollowsTheConfigurationDirectory)
{
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(History::defaultPath(), "/x/config/kestova/interactions.history");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/u", 1);
    // An empty XDG_CONFIG_HOME counts as unset, and HOME decides.
    EXPECT_EQ(History::defaultPath(), "/home/u/.config/kestova/interactions.history");
}
