#include "colouring/lazycolour.h"

#include <gtest/gtest.h>
#include <string>

using kestova::ColouredLines;
using kestova::ColourCheckpoints;
using kestova::LexerState;

namespace {

// The coloured lines of [0, 100) written as ranges, "a-b" for [a, b).
std::string shown(const ColouredLines &lines)
{
    std::string text;
    for (long line = 0; line < 100;) {
        const bool coloured = lines.firstUncoloured(line, line + 1) == line + 1;
        long to = line + 1;
        while (to < 100 && (lines.firstUncoloured(to, to + 1) == to + 1) == coloured)
            ++to;
        if (coloured)
            text += (text.empty() ? "" : " ") + std::to_string(line) + "-" + std::to_string(to);
        line = to;
    }
    return text;
}

} // namespace

TEST(ColouredLines, RangesMergeAnEditCutsThemASweepKeepsAWindow)
{
    ColouredLines lines;
    lines.add(10, 20);
    lines.add(30, 40);
    lines.add(18, 25); // overlaps the first
    lines.add(25, 30); // touches both: one range
    lines.add(50, 50); // empty
    EXPECT_EQ(shown(lines), "10-40");
    EXPECT_EQ(lines.firstUncoloured(12, 45), 40);
    EXPECT_EQ(lines.firstUncoloured(5, 45), 5);
    EXPECT_EQ(lines.firstUncoloured(12, 35), 35);
    lines.add(60, 70);
    lines.editedOn(35);
    EXPECT_EQ(shown(lines), "10-35");
    lines.add(60, 70);
    EXPECT_EQ(lines.colouredSinceSweep(), 10 + 10 + 7 + 5 + 10 + 10); // edits don't lower it
    lines.sweptTo(30, 65);
    EXPECT_EQ(shown(lines), "30-35 60-65");
    EXPECT_EQ(lines.colouredSinceSweep(), 10);
}

TEST(ColourCheckpoints, KeptAtTheirSpacingAndForgottenPastAnEdit)
{
    ColourCheckpoints points(100);
    const LexerState comment{1, 7};
    EXPECT_EQ(points.before(500).line, 0); // the top always is one
    points.offer(50, comment);             // too close to the top
    points.offer(120, comment);
    points.offer(150, {});
    points.offer(230, {});
    points.scannedTo(300);
    EXPECT_EQ(points.before(119).line, 0);
    EXPECT_EQ(points.before(120).line, 120);
    EXPECT_EQ(points.before(120).state, comment);
    EXPECT_EQ(points.before(229).line, 120);
    EXPECT_EQ(points.last().line, 230);
    // The state at a line's start comes from above it: an edit on line 120
    // leaves that point, and the scan goes back to the edit.
    points.editedOn(120);
    EXPECT_EQ(points.last().line, 120);
    EXPECT_EQ(points.scanned(), 120);
    points.editedOn(3);
    EXPECT_EQ(points.last().line, 0);
}

TEST(ColourRuns, OneRunPerColourPlainRunsIncluded)
{
    kestova::StyleColours colours;
    colours.of.fill(kestova::StyleColours::plain);
    colours.of[1] = 0x112233;
    colours.of[2] = 0x112233; // another style in the same colour
    colours.of[5] = 0x445566;
    const auto runs = kestova::colourRuns(std::string("\0\1\2\5\5\0\0", 7), 100, colours);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].start, 100);
    EXPECT_EQ(runs[0].colour, kestova::StyleColours::plain);
    EXPECT_EQ(runs[1].start, 101);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[2].start, 103);
    EXPECT_EQ(runs[2].colour, 0x445566u);
    EXPECT_EQ(runs[3].start, 105);
    EXPECT_EQ(runs[3].length, 2);
    EXPECT_TRUE(kestova::colourRuns("", 0, colours).empty());
}
