#include "diagnostics/trackedlines.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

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

// The lines 2 4 4 7, come one by one or in batches of every kind: an edit
// moves whole batches, so each must end as the lines one by one do.
std::vector<std::pair<const char *, TrackedLines>> layouts()
{
    std::vector<std::pair<const char *, TrackedLines>> all;
    all.emplace_back("one by one", of({2, 4, 4, 7}));
    all.emplace_back("one batch", TrackedLines());
    all.back().second.append({2, 4, 4, 7}, 0);
    all.emplace_back("shifted batches, then one by one", TrackedLines());
    all.back().second.append({0}, 2);
    all.back().second.append({1, 1}, 3);
    all.back().second.push_back(7);
    all.emplace_back("cut between the 4s", TrackedLines());
    all.back().second.append({-8, -6}, 10);
    all.back().second.append({4, 7}, 0);
    return all;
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
    for (const auto &[layout, start] : layouts()) {
        ASSERT_EQ(shown(start), "2 4 4 7") << layout;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(layout) + ": " + c.edit);
            TrackedLines lines = start;
            c.apply(lines);
            EXPECT_EQ(shown(lines), c.after);
        }
    }
}

TEST(TrackedLines, FindsTheEntriesAroundALine)
{
    const struct {
        long line;
        std::size_t lastAtOrAbove, firstAtOrBelow;
    } cases[] = {
        {0, TrackedLines::none, 0}, {2, 0, 0}, {3, 0, 1}, {4, 2, 1}, {6, 2, 3}, {7, 3, 3}, {9, 3, 4},
    };
    for (const auto &[layout, lines] : layouts())
        for (const auto &c : cases) {
            EXPECT_EQ(lines.lastAtOrAbove(c.line), c.lastAtOrAbove) << layout << ", line " << c.line;
            EXPECT_EQ(lines.firstAtOrBelow(c.line), c.firstAtOrBelow) << layout << ", line " << c.line;
        }
    EXPECT_EQ(TrackedLines().lastAtOrAbove(5), TrackedLines::none);
}

TEST(TrackedLines, StayInOrder)
{
    TrackedLines lines = of({3, 1, 5}); // a line above the last is taken as the last
    EXPECT_EQ(shown(lines), "3 3 5");
    lines.append({0, 4, 6}, 0);
    lines.append({}, 0);
    lines.push_back(2);
    EXPECT_EQ(shown(lines), "3 3 5 5 5 6 6");
}

// The oldest entries make way, in whatever batches they came: the others
// keep their numbers and are found as before; a dropped one is never found.
TEST(TrackedLines, OldestEntriesMakeWay)
{
    // One by one past several batches, then a batch, then one by one again.
    TrackedLines lines;
    for (long line = 0; line < 3000; ++line)
        lines.push_back(2 * line);
    lines.append({6000, 6002}, 0);
    lines.push_back(6004);
    ASSERT_EQ(lines.size(), 3003u);
    for (const long above : {0L, 1L, 2049L, 2050L, 5999L, 6001L, 6004L}) {
        SCOPED_TRACE(above);
        TrackedLines kept = lines;
        kept.dropAbove(above);
        const std::size_t first = static_cast<std::size_t>((above + 1) / 2);
        EXPECT_EQ(kept.first(), first);
        EXPECT_EQ(kept.size(), 3003u);
        EXPECT_EQ(kept.empty(), first == 3003u);
        EXPECT_EQ(kept.firstAtOrBelow(0), first);
        EXPECT_EQ(kept.lastAtOrAbove(above - 1), TrackedLines::none);
        for (std::size_t entry = first; entry < kept.size(); ++entry)
            ASSERT_EQ(kept[entry], static_cast<long>(2 * entry));
        if (first < kept.size()) {
            EXPECT_EQ(kept.lastAtOrAbove(static_cast<long>(2 * first)), first);
        }
        // Lines go on after the drop, numbered on.
        kept.push_back(7000);
        EXPECT_EQ(kept.lastAtOrAbove(7000), 3003u);
        EXPECT_EQ(kept[3003], 7000);
    }
}

} // namespace
