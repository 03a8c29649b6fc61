/*
 * Checks a list of line numbers that is kept in ascending order while text is edited. Breaks
 * inserted move the entries below them down, joined lines pull entries up, and equal entries stay
 * side by side. Small tables of cases start from the entries 2 4 4 7, and the results are compared
 * as text or as positions in the list.
 */
#include "trackedlines.h"

#include <gtest/gtest.h>
#include <string>

using kestova::TrackedLines;

namespace {

std::string shown(const TrackedLines &lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? " " : "") + std::to_string(lines[i]);
    return text;
}

TrackedLines of(std::initializer_list<long> entries)
{
    TrackedLines lines;
    for (const long line : entries)
        lines.push_back(line);
    return lines;
}

// Each edit against the lines 2 4 4 7, as a line marker would move.
TEST(TrackedLines, FollowEditsAsLineMarkersDo)
{
    const struct {
        const char *edit;
        void (*apply)(TrackedLines &);
        const char *after;
    } cases[] = {
        {"break inside line 4", [](TrackedLines &l) { l.inserted(4, 1, false); }, "2 4 4 8"},
        {"break at the start of line 4", [](TrackedLines &l) { l.inserted(4, 1, true); }, "2 5 5 8"},
        {"three breaks at the start of line 0", [](TrackedLines &l) { l.inserted(0, 3, true); }, "5 7 7 10"},
        {"breaks after the last", [](TrackedLines &l) { l.inserted(7, 2, false); }, "2 4 4 7"},
        {"lines 3 and 4 joined to 2", [](TrackedLines &l) { l.removed(2, 2); }, "2 2 2 5"},
        {"line 3 joined to 2", [](TrackedLines &l) { l.removed(2, 1); }, "2 3 3 6"},
        {"line 8 joined to 7", [](TrackedLines &l) { l.removed(7, 1); }, "2 4 4 7"},
        {"everything joined to line 0", [](TrackedLines &l) { l.removed(0, 100); }, "0 0 0 0"},
        {"insert then remove the same", [](TrackedLines &l) { l.inserted(3, 2, false); l.removed(3, 2); }, "2 4 4 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        TrackedLines lines = of({2, 4, 4, 7});
        c.apply(lines);
        EXPECT_EQ(shown(lines), c.after);
    }
}

TEST(TrackedLines, FindsTheEntriesAroundALine)
{
    const TrackedLines lines = of({2, 4, 4, 7});
    const struct {
        long line;
        std::size_t lastAtOrAbove, firstAtOrBelow;
    } cases[] = {
        {0, TrackedLines::none, 0}, {2, 0, 0}, {3, 0, 1}, {4, 2, 1}, {6, 2, 3}, {7, 3, 3}, {9, 3, 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lines.lastAtOrAbove(c.line), c.lastAtOrAbove) << c.line;
        EXPECT_EQ(lines.firstAtOrBelow(c.line), c.firstAtOrBelow) << c.line;
    }
    EXPECT_EQ(TrackedLines().lastAtOrAbove(5), TrackedLines::none);
}

TEST(TrackedLines, StayInOrder)
{
    TrackedLines lines = of({3, 1, 5}); // a line above the last is taken as the last
    EXPECT_EQ(shown(lines), "3 3 5");
}

} // namespace
