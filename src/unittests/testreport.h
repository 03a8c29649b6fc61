#pragma once
// What a JUnit run found: the launcher's XML report read into classes and
// tests, the summary line, and where a failure's expected and actual differ.
#include "base/errors.h"
#include "output/processjob.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

enum class TestStatus { Failed, Aborted, Skipped, Passed };

// "passed", "failed", "aborted" or "skipped".
std::string_view statusText(TestStatus status);

struct TestResult {
    // As the tree shows it: the display name; for one run of a
    // parameterized or repeated test, the test's name before it
    // ("positive(int) [1] 1").
    std::string name;
    std::string className; // as the report names it: "shop.CartTest$WhenEmpty"
    TestStatus status = TestStatus::Passed;
    long long milliseconds = 0;
    std::string message; // "expected: <5> but was: <4>"; a skipped test's reason
    // What JUnit reported as expected and actual, when the message says both.
    std::optional<std::string> expected, actual;
    std::string trace; // the stack trace, as Java prints it; empty for none
};

struct TestClass {
    std::string name;
    std::vector<TestResult> tests;
    std::size_t failed = 0;
};

struct TestReport {
    // The classes with failed tests first, then the others, each in the
    // report's order; in each class its failed tests first.
    std::vector<TestClass> classes;
    std::size_t tests = 0, failed = 0, aborted = 0, skipped = 0;
};

// The report could not be read or is no launcher's report; the message says why.
class ReportError : public KvError {
public:
    using KvError::KvError;
};

// Reads the launcher's XML report with an XML parser. Newlines in
// attributes are kept: the launcher writes a multi-line message as an
// attribute with its line breaks as they are, which a strict reading would
// turn into blanks.
TestReport readReport(std::string_view xml);
// The report file's contents; throws ReportError when it cannot be read.
TestReport readReportFile(const std::string &fileName);

// "5 tests, 1 failed", "3 tests, all passed", "no tests found"; aborted
// and skipped tests are counted after them ("4 tests, 3 passed, 1 skipped").
std::string summaryText(const TestReport &report);
// The summary of a run the user stopped.
inline constexpr std::string_view stoppedText = "stopped";
// The line for a launcher that ended without writing its report.
std::string noReportText(const ExitStatus &status);

// The expected and actual values of an assertion message of JUnit's own
// form: "expected: <X> but was: <Y>" ending the message, at its start or
// after a blank (the user's own message and "==>", or JUnit's own words).
std::optional<std::pair<std::string, std::string>> expectedAndActual(std::string_view message);

// The byte offset, at the start of a UTF-8 character, of the first
// character where the two differ; none when they are equal. One that is
// the start of the other differs at the shorter's end.
std::optional<std::size_t> firstDifference(std::string_view expected, std::string_view actual);

// The source file of a test's class: the file of its outermost class under
// one of the roots (see findFrameSource); empty when none has it.
std::string testSourceFile(std::string_view className, std::string_view sourceDirectory,
                           std::span<const std::string> roots);
// The line of the first frame of `trace` in `file`; none when no frame is in it.
std::optional<long> firstLineIn(std::string_view trace, std::string_view file, std::string_view sourceDirectory,
                                std::span<const std::string> roots);

} // namespace kestova
