/*
 * Checks the text side of judging: comparing two outputs, turning an ended run into a verdict with
 * its detail, summing verdicts up, taking standard output out of a mixed transcript, and reading
 * and storing the settings. The tests are mostly tables whose rows hold the input and the exact
 * sentence expected, each with one loop that runs every row. outcome() folds a Comparison into a
 * single string for the line by line table, and ended() builds the plain run from which the
 * verdict rows are varied.
 */
#include "settings/settings.h"
#include "testcases/compare.h"
#include "testcases/fromrun.h"
#include "testcases/testsettings.h"
#include "testcases/verdict.h"

#include <gtest/gtest.h>

using namespace kestova;
using namespace std::string_literals;

namespace {

// What the comparison makes of the two texts, in the words the window shows.
std::string outcome(std::string_view expected, std::string_view actual, bool exact)
{
    const Comparison c = compareOutputs(expected, actual, exact);
    if (c.passed)
        return "passed";
    // The prefix shows the blanksOnly flag itself, so a row fails when the flag and the sentence
    // from differenceText do not agree.
    return (c.blanksOnly ? "blanks only: " : "") + differenceText(c);
}

TEST(Compare, LineByLine)
{
    const struct {
        // Strings with a length, not C strings: the row with NUL bytes uses the s suffix, as a
        // plain literal would be cut at the first NUL.
        std::string expected, actual, lenient, exact;
    } rows[] = {
        {"7\n", "7\n", "passed", "passed"},
        {"", "", "passed", "passed"},
        {"1\n2\n7\n", "1\n2\n8\n", "line 3 differs: expected 7, got 8", "line 3 differs: expected 7, got 8"},
        // Blanks at line ends, CR LF, the final line break, empty lines at the end.
        {"1 2\n", "1 2   \t\n", "passed", "blanks only: line 1 differs only in blanks"},
        {"1\n2\n", "1\r\n2\r\n", "passed", "blanks only: line 1 differs only in blanks"},
        {"1\n2\n", "1\n2", "passed", "blanks only: line 2 differs only in blanks"},
        {"1\n2", "1\n2\n", "passed", "blanks only: line 2 differs only in blanks"},
        {"1\n", "1\n\n\n", "passed", "blanks only: line 2 differs only in blanks"},
        {"", "\n", "passed", "blanks only: line 1 differs only in blanks"},
        // Blanks elsewhere count.
        {"1 2\n", "1  2\n", "line 1 differs: expected 1 2, got 1  2", "line 1 differs: expected 1 2, got 1  2"},
        {"1\n", " 1\n", "line 1 differs: expected 1, got  1", "line 1 differs: expected 1, got  1"},
        {"1\n\n2\n", "1\n2\n", "line 2 differs: expected an empty line, got 2",
         "line 2 differs: expected an empty line, got 2"},
        // Lines one side has not.
        {"1\n2\n", "1\n", "line 2 differs: expected 2, got nothing", "line 2 differs: expected 2, got nothing"},
        {"1\n", "1\n2\n", "line 2 differs: expected nothing, got 2", "line 2 differs: expected nothing, got 2"},
        {"", "x", "line 1 differs: expected nothing, got x", "line 1 differs: expected nothing, got x"},
        // Bytes, whatever they hold: non-ASCII, a no-break space is no blank, NUL, invalid UTF-8.
        {"\xC3\xA9t\xC3\xA9\n", "\xC3\xA9t\xC3\xA9 \n", "passed", "blanks only: line 1 differs only in blanks"},
        {"a\n", "a\xC2\xA0\n", "line 1 differs: expected a, got a\xC2\xA0", "line 1 differs: expected a, got a\xC2\xA0"},
        {"\xE9t\xE9\n", "\xE9t\xE9\n", "passed", "passed"},
        {"a\0b\n"s, "a\0c\n"s, "line 1 differs: expected a\0b, got a\0c"s, "line 1 differs: expected a\0b, got a\0c"s},
        {"a\rb\n", "a\nb\n", "line 1 differs: expected a\rb, got a", "line 1 differs: expected a\rb, got a"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(outcome(r.expected, r.actual, false), r.lenient) << r.expected << " | " << r.actual;
        EXPECT_EQ(outcome(r.expected, r.actual, true), r.exact) << r.expected << " | " << r.actual;
    }
}

TEST(Compare, LongLinesAreCutInTheMessageNotInsideACharacter)
{
    // The 39 letters are followed by a character of two bytes, at bytes 40 and 41. A cut after 40
    // bytes would leave half of it, so the message stops after 39.
    const std::string expected = std::string(39, 'a') + "\xC3\xA9" + "tail\n";
    EXPECT_EQ(differenceText(compareOutputs(expected, "b\n", false)),
              "line 1 differs: expected " + std::string(39, 'a') + "..., got b");
}

TEST(Compare, MarksEveryDifferingLineInBothTexts)
{
    const Comparison c = compareOutputs("a\nb\nc\nd\n", "a\nx\nc\ny\nz\n", false);
    EXPECT_EQ(c.line, 2u);
    EXPECT_EQ(c.expectedMarks, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(c.actualMarks, (std::vector<std::size_t>{1, 3, 4}));
}

// A run that started and ended with this exit code and output. The tests change single fields from
// there.
CaseRun ended(int code, std::string output)
{
    CaseRun run;
    run.started = true;
    run.status.code = code;
    run.output = std::move(output);
    return run;
}

TEST(Verdicts, WhatEndedTheRunGoesFirst)
{
    // All four have the right output and exit code 0 at first, so a verdict other than Passed can
    // only come from the flag or status set below.
    CaseRun timed = ended(0, "7\n"), flooded = ended(0, "7\n"), stopped = ended(0, "7\n"), killed = ended(0, "7\n");
    timed.timeLimit = true;
    // A run past its time limit also carries the SIGKILL that ended it. Its row wants "Time
    // limit", not a runtime error, so the flag must be asked before the status.
    timed.status = {true, SIGKILL, true};
    flooded.outputLimit = true;
    stopped.stopped = true;
    killed.status.signaled = true;
    killed.status.code = SIGSEGV;
    CaseRun unstarted;
    unstarted.startError = "CreateProcess failed";
    const struct {
        CaseRun run;
        // No value means that the case has no expected output, which is not the same as an empty
        // one. Such a run is shown without being compared, but a non-zero exit is still a runtime
        // error.
        std::optional<std::string_view> expected;
        bool exact;
        const char *text, *detail;
    } rows[] = {
        {ended(0, "7\n"), "7\n", false, "Passed", ""},
        {ended(0, "8\n"), "7\n", false, "Wrong answer", "line 1 differs: expected 7, got 8"},
        {ended(0, "7 \n"), "7\n", true, "Wrong answer (blanks only)", "line 1 differs only in blanks"},
        {ended(0, "7 \n"), "7\n", false, "Passed", ""},
        {ended(3, "7\n"), "7\n", false, "Runtime error (exit 3)", ""},
        {killed, "7\n", false, "Runtime error (SIGSEGV)", ""},
        {timed, "7\n", false, "Time limit", ""},
        {flooded, "7\n", false, "Output limit", ""},
        {stopped, "7\n", false, "Stopped", ""},
        {ended(0, "7\n"), std::nullopt, false, "Ran (no expected output)", ""},
        {ended(1, "7\n"), std::nullopt, false, "Runtime error (exit 1)", ""},
        {CaseRun{}, "7\n", false, "Not run", ""},
        {unstarted, "7\n", false, "Not run", "CreateProcess failed"},
    };
    for (const auto &r : rows) {
        const Judgement j = judge(r.run, r.expected, r.exact);
        EXPECT_EQ(j.text, r.text);
        EXPECT_EQ(j.detail, r.detail) << r.text;
    }
}

TEST(Verdicts, Summary)
{
    using V = Verdict;
    // Cases without a verdict yet count in the total once another case has one: Passed, None,
    // TimeLimit gives "1 of 3". Shown cases stay out of it and are told apart, while NotRun and
    // Unreadable count as not passed. With no verdict at all only the number of cases is given.
    const struct {
        std::vector<Verdict> verdicts;
        const char *summary;
    } rows[] = {
        {{}, "no test cases: press Add"},
        {{V::None, V::None}, "2 test cases"},
        {{V::None}, "1 test case"},
        {{V::Passed, V::Passed, V::WrongAnswer, V::Passed}, "3 of 4 passed"},
        {{V::Passed, V::Passed, V::Passed, V::Passed}, "all 4 passed"},
        {{V::Passed, V::None, V::TimeLimit}, "1 of 3 passed"},
        {{V::Passed, V::Shown}, "all 1 passed, 1 without expected output"},
        {{V::Shown, V::Shown}, "2 without expected output"},
        {{V::NotRun, V::Unreadable}, "0 of 2 passed"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(summaryText(r.verdicts), r.summary);
}

TEST(AddFromLastRun, StandardOutputWithoutErrorsAndEchoes)
{
    // "Name? " typed "Ann\n" (echoed), then "Hi Ann\n", an error line, "bye\n".
    const std::string text = "Name? Ann\nHi Ann\noops\nbye\n";
    // The ranges are byte offsets with the end left out, errors first and then echoes: 17 to 22 is
    // "oops\n" and 6 to 10 is "Ann\n". Cutting both joins the prompt to "Hi Ann\n", just as the
    // program wrote it.
    EXPECT_EQ(standardOutputOf(text, {{17, 22}}, {{6, 10}}), "Name? Hi Ann\nbye\n");
    EXPECT_EQ(standardOutputOf(text, {}, {}), text);
    EXPECT_EQ(standardOutputOf("abc", {{0, 3}}, {}), "");
}

TEST(TestSettingsFile, ReadWithRangesAndWritten)
{
    // A value out of range gives the default, not the nearest bound: 3601 reads as 5 while 3600 is
    // still taken, and ExactCompare=2 reads as off.
    const struct {
        const char *profile;
        TestSettings settings;
    } rows[] = {
        {"", {5, false}},
        {"[Tests]\nTimeLimit=12\nExactCompare=1\n", {12, true}},
        {"[Tests]\nTimeLimit=0\nExactCompare=2\n", {5, false}},
        {"[Tests]\nTimeLimit=3601\n", {5, false}},
        {"[Tests]\nTimeLimit=3600\n", {3600, false}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(testSettingsFrom(SettingValues::fromText(r.profile)), r.settings) << r.profile;
    SettingValues values;
    // The flag is stored as the number 1, the form in which the profile text above holds it.
    storeTestSettings(values, {9, true});
    EXPECT_EQ(values.integer(Setting::TimeLimit), 9);
    EXPECT_EQ(values.integer(Setting::ExactCompare), 1);
}

} // namespace
