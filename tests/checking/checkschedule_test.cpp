/*
 * Drives a CheckSchedule by hand, with no timer or compiler behind it. Due hands out a token when
 * a check should start, and Ended takes it back and tells whether that result still counts. Edited
 * and CompileStarted return true when they drop a check under way, CompileEnded when a check is
 * owed.
 */
#include "checking/checkschedule.h"

#include <gtest/gtest.h>

using kestova::CheckSchedule;

namespace {

TEST(CheckSchedule, TheTextAsItStandsIsCheckedOnce)
{
    CheckSchedule schedule;
    const auto first = schedule.Due(); // the window opened
    ASSERT_TRUE(first);
    EXPECT_FALSE(schedule.Due()) << "a second check of the same text while the first runs";
    EXPECT_TRUE(schedule.Ended(*first));
    EXPECT_FALSE(schedule.Due()) << "the text was checked";
    EXPECT_FALSE(schedule.Edited()) << "no check was under way";
    const auto second = schedule.Due();
    ASSERT_TRUE(second);
    // Tokens must differ between checks, or Ended could not tell a late result from the current
    // one.
    EXPECT_NE(*second, *first);
    EXPECT_TRUE(schedule.Ended(*second));
}

TEST(CheckSchedule, AnEditDropsTheCheckUnderWay)
{
    CheckSchedule schedule;
    const auto old = schedule.Due();
    ASSERT_TRUE(old);
    EXPECT_TRUE(schedule.Edited()) << "the running check may be cancelled";
    EXPECT_FALSE(schedule.Edited()) << "and is cancelled once";
    const auto fresh = schedule.Due();
    ASSERT_TRUE(fresh);
    // The old check ends while the fresh one runs; refusing it must not use up the fresh token.
    EXPECT_FALSE(schedule.Ended(*old)) << "a result of older text is dropped";
    EXPECT_TRUE(schedule.Ended(*fresh));
}

TEST(CheckSchedule, NoCheckWhileTheFileCompiles)
{
    CheckSchedule schedule;
    const auto before = schedule.Due();
    ASSERT_TRUE(before);
    EXPECT_TRUE(schedule.CompileStarted()) << "the check under way may be cancelled";
    EXPECT_FALSE(schedule.Ended(*before)) << "its result would stand over the compile's";
    // Two compiles of the file overlap; typing goes on meanwhile.
    EXPECT_FALSE(schedule.CompileStarted());
    schedule.Edited();
    EXPECT_FALSE(schedule.Due());
    // Overlapping compiles are counted: two starts need two ends before Due gives a token again.
    EXPECT_FALSE(schedule.CompileEnded()) << "the other compile still runs";
    EXPECT_FALSE(schedule.Due());
    EXPECT_TRUE(schedule.CompileEnded()) << "the check that fell due meanwhile comes now";
    const auto after = schedule.Due();
    ASSERT_TRUE(after);
    EXPECT_TRUE(schedule.Ended(*after));
}

TEST(CheckSchedule, ACompileWithoutEditsLeavesItsMarks)
{
    CheckSchedule schedule;
    // A new schedule has a check due, so the dereference holds.
    ASSERT_TRUE(schedule.Ended(*schedule.Due()));
    EXPECT_FALSE(schedule.CompileStarted());
    EXPECT_FALSE(schedule.CompileEnded());
    EXPECT_FALSE(schedule.Due());
}

} // namespace
