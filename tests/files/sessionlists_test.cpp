// The session and recent lists as the settings keep them.
#include "files/sessionlists.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestova;

TEST(SessionLists, NamesOfAnyKindComeBackWithTheirLines)
{
    const std::vector<SessionFile> files{{"/home/u/Hello.java", 1565365}, {"/home/u/my dir/it's.java", 3},
                                         {"/tmp/$(id) `x`.java", 1}};
    EXPECT_EQ(sessionFiles(sessionText(files)), files);
    // A name with a line end cannot be stored; the others stay.
    EXPECT_EQ(sessionFiles(sessionText({{"/a/b\nc.java", 2}, {"/a/D.java", 4}})),
              (std::vector<SessionFile>{{"/a/D.java", 4}}));
    // What a hand-edited file may hold: no line, or one that is no line.
    EXPECT_EQ(sessionFiles("/a/A.java x /a/B.java -3 /a/C.java 7 /a/D.java"),
              (std::vector<SessionFile>{{"/a/A.java", 1}, {"/a/B.java", 1}, {"/a/C.java", 7}, {"/a/D.java", 1}}));
    EXPECT_TRUE(sessionFiles("").empty());
}

TEST(SessionLists, RecentKeepsTheLastTenNewestFirstEachOnce)
{
    std::vector<std::string> recent;
    for (int i = 1; i <= 12; ++i)
        recent = withRecent(recent, "/f/" + std::to_string(i) + ".java");
    ASSERT_EQ(recent.size(), recentFilesKept);
    EXPECT_EQ(recent.front(), "/f/12.java");
    EXPECT_EQ(recent.back(), "/f/3.java");
    recent = withRecent(recent, "/f/5.java");
    EXPECT_EQ(recent.front(), "/f/5.java");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/f/5.java"), 1);
    EXPECT_EQ(recent.size(), recentFilesKept);
    EXPECT_EQ(recentFiles(recentText(recent)), recent);
    EXPECT_EQ(recentFiles(recentText({"/a b/'q'.java", "/x\ny"})), (std::vector<std::string>{"/a b/'q'.java"}));
}
