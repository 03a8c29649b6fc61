#pragma once
#include "testcases/caserunner.h"
#include "testcases/compare.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

enum class Verdict {
    None,          // not run yet
    Passed,
    WrongAnswer,   // also in blanks only, in exact mode
    TimeLimit,
    RuntimeError,
    OutputLimit,
    NotRun,        // the compile failed, it was stopped before its turn, or it could not start
    Stopped,       // Stop ended it
    Shown,         // ran, but has no expected output to compare with
    Unreadable,    // its files cannot serve as a case
};

struct Judgement {
    Verdict verdict = Verdict::None;
    std::string text;   // for the Verdict column: "Passed", "Runtime error (exit 1)"
    std::string detail; // where it went wrong: "line 3 differs: expected 7, got 8"; may be empty
    Comparison comparison; // for a wrong answer
};

// The verdict on a run, against the expected output when the case has one.
// What ended the run goes first (the time, the output limit, a stop, an
// exit other than 0); only a run that ended well is compared.
Judgement judge(const CaseRun &run, const std::optional<std::string_view> &expected, bool exact);
// For a case that never ran: its compile failed, or its files are bad.
Judgement notRun(std::string detail = {});
Judgement unreadable(std::string problem);

// The summary line over the cases' verdicts: "3 of 4 passed", "all 4
// passed", "no test cases: press Add", or "4 test cases" before any has
// run; the cases without an expected output are named apart.
std::string summaryText(const std::vector<Verdict> &verdicts);

} // namespace kestova
