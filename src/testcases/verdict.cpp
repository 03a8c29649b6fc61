/*
 * Turns the result of a run into the verdict, text and detail shown for a case, and sums a list of
 * verdicts up in one line. judge walks a fixed chain of outcomes, and only a run that gets to its
 * end is compared with the expected output. A run that never started goes through notRun, so it
 * reads the same as a case marked that way directly.
 */
#include "testcases/verdict.h"

#include "run/runplan.h"

#include <algorithm>

namespace kestova {

Judgement judge(const CaseRun &run, const std::optional<std::string_view> &expected, bool exact)
{
    Judgement j;
    // A program that could not start has no outcome to sort out; its error becomes the detail.
    if (!run.started)
        return notRun(run.startError);
    if (run.timeLimit) {
        j.verdict = Verdict::TimeLimit;
        j.text = "Time limit";
    } else if (run.outputLimit) {
        j.verdict = Verdict::OutputLimit;
        j.text = "Output limit";
    } else if (run.stopped) {
        j.verdict = Verdict::Stopped;
        j.text = "Stopped";
    } else if (run.status.signaled) {
        // Must come before the exit code test: after a signal the same field holds the signal's
        // number, which would otherwise read as an exit code.
        j.verdict = Verdict::RuntimeError;
        j.text = "Runtime error (" + signalName(run.status.code) + ")";
    } else if (run.status.code != 0) {
        j.verdict = Verdict::RuntimeError;
        j.text = "Runtime error (exit " + std::to_string(run.status.code) + ")";
    } else if (!expected) {
        j.verdict = Verdict::Shown;
        j.text = "Ran (no expected output)";
    } else {
        j.comparison = compareOutputs(*expected, run.output, exact);
        j.verdict = j.comparison.passed ? Verdict::Passed : Verdict::WrongAnswer;
        j.text = j.comparison.passed      ? "Passed"
                 : j.comparison.blanksOnly ? "Wrong answer (blanks only)"
                                           : "Wrong answer";
        j.detail = differenceText(j.comparison);
    }
    return j;
}

Judgement notRun(std::string detail)
{
    Judgement j;
    j.verdict = Verdict::NotRun;
    j.text = "Not run";
    j.detail = std::move(detail);
    return j;
}

Judgement unreadable(std::string problem)
{
    Judgement j;
    j.verdict = Verdict::Unreadable;
    j.text = std::move(problem);
    return j;
}

std::string summaryText(const std::vector<Verdict> &verdicts)
{
    if (verdicts.empty())
        return "no test cases: press Add";
    const auto count = [&](Verdict v) { return std::count(verdicts.begin(), verdicts.end(), v); };
    const auto total = static_cast<long>(verdicts.size());
    const long shown = count(Verdict::Shown), passed = count(Verdict::Passed);
    const std::string plural = total == 1 ? " test case" : " test cases";
    if (count(Verdict::None) == total)
        return std::to_string(total) + plural;
    // Cases not run yet count as judged once another case has a verdict: Passed, None and Shown
    // give total 3, shown 1 and judged 2, so "1 of 2 passed, 1 without expected output".
    const long judged = total - shown;
    std::string text = judged == 0              ? std::string()
                       : passed == judged        ? "all " + std::to_string(judged) + " passed"
                                                 : std::to_string(passed) + " of " + std::to_string(judged) + " passed";
    if (shown > 0)
        text += (text.empty() ? "" : ", ") + std::to_string(shown) + " without expected output";
    return text;
}

} // namespace kestova
