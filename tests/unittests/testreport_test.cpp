// The launcher's report as the Tests window reads it: reports made by the
// real launcher over tests/unittests/java, and the texts made from them.
#include "output/process.h"
#include "unittests/junitrun.h"
#include "unittests/testreport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <fcntl.h>
#include <sys/wait.h>

using namespace kestova;
namespace fs = std::filesystem;

namespace {

// Runs a program to its end, its output thrown away; its exit code, or -1.
int runToEnd(const std::vector<std::string> &argv)
{
    const Fd devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    SpawnOptions options;
    options.stdoutFd = devNull.get();
    const pid_t pid = spawnProcess(argv, options);
    int status = 0;
    // The failed start is tested first because waitpid with -1 would wait for any child. A program
    // ended by a signal also gives -1, which no real exit code can equal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The fixture's tests compiled and run once by the real launcher, as Run
// Tests runs them; the report it wrote, read.
class LauncherReport : public ::testing::Test {
protected:
    // Static because each test gets a fixture object of its own while the launcher runs once for
    // the suite. The optional delays making the directory until the suite starts and lets the
    // teardown remove it.
    static inline std::optional<PrivateDirectory> dir;
    static inline TestReport report;
    static inline std::string source;

    static void SetUpTestSuite()
    {
        dir.emplace();
        const std::string jar(defaultJUnitJar);
        source = dir->path() + "/shop/CartTest.java";
        fs::create_directories(dir->path() + "/shop");
        // The macro is a string literal joined to the one after it. The copy lies under shop,
        // matching its package, because the tests look the source up again from the class name and
        // the root.
        fs::copy_file(KESTOVA_UNITTESTS_JAVA "/shop/CartTest.java", source);
        ASSERT_EQ(runToEnd({"javac", "-d", dir->path() + "/classes", "-cp", jar, source}), 0) << "javac failed";
        JUnitCommand command{{"java"}, jar, dir->path() + "/classes", {"shop.CartTest"}, dir->path() + "/reports"};
        // Failures make the launcher end with 1.
        ASSERT_EQ(runToEnd(junitArgv(command)), 1);
        report = readReportFile(reportFile(command.reportsDirectory));
    }
    // The report was read into memory, so only the files go here.
    static void TearDownTestSuite() { dir.reset(); }

    // Goes by the class name each test carries, not by the group it is listed under; null when no
    // test has both names.
    const TestResult *find(std::string_view className, std::string_view name) const
    {
        for (const TestClass &c : report.classes)
            for (const TestResult &t : c.tests)
                if (t.className == className && t.name == name)
                    return &t;
        return nullptr;
    }
};

// One expected test. Empty optionals mean the message held no such values, which differs from a
// value that is an empty string.
struct ReportRow {
    const char *className;
    const char *name;
    TestStatus status;
    const char *message;
    std::optional<std::string> expected, actual;
    long lineInSource; // of the first frame in the test's file; 0 for none
};

} // namespace

TEST_F(LauncherReport, EachKindOfTest)
{
    // The line numbers are those of the fixture CartTest.java, so adding or removing lines there
    // shifts them. A parameterized test has one row per call, its index in brackets and then its
    // argument.
    const ReportRow rows[] = {
        {"shop.CartTest", "addsOne()", TestStatus::Passed, "", {}, {}, 0},
        {"shop.CartTest", "countsItems()", TestStatus::Failed, "expected: <5> but was: <4>", "5", "4", 20},
        {"shop.CartTest", "throwsOnEmpty()", TestStatus::Failed, "empty cart", {}, {}, 25},
        {"shop.CartTest", "onlyOnFriday()", TestStatus::Aborted, "Assumption failed: not Friday", {}, {}, 30},
        {"shop.CartTest", "later()", TestStatus::Skipped, "not yet", {}, {}, 0},
        {"shop.CartTest", "positive(int) [1] 1", TestStatus::Failed, "n is small ==> expected: <true> but was: <false>",
         "true", "false", 41},
        {"shop.CartTest", "positive(int) [2] 2", TestStatus::Passed, "", {}, {}, 0},
        {"shop.CartTest", "Größe ändert sich ✓", TestStatus::Failed, "expected: <hello world> but was: <hello wOrld>",
         "hello world", "hello wOrld", 47},
        // A message of several lines keeps them, though it is an attribute.
        {"shop.CartTest", "listsLines()", TestStatus::Failed, "expected: <a\nb\nc> but was: <a\nB\nc>", "a\nb\nc",
         "a\nB\nc", 52},
        {"shop.CartTest$WhenEmpty", "hasNoItems()", TestStatus::Failed, "expected: <1> but was: <0>", "1", "0", 59},
    };
    const std::vector<std::string> roots{dir->path()};
    for (const ReportRow &row : rows) {
        SCOPED_TRACE(row.name);
        const TestResult *test = find(row.className, row.name);
        // Fatal, as the pointer is used right below.
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->status, row.status);
        EXPECT_EQ(test->message, row.message);
        EXPECT_EQ(test->expected, row.expected);
        EXPECT_EQ(test->actual, row.actual);
        EXPECT_GE(test->milliseconds, 0);
        // Nested classes are in their outer class's file.
        const std::string file = testSourceFile(test->className, "", roots);
        EXPECT_EQ(file, source);
        const auto line = firstLineIn(test->trace, file, "", roots);
        // Source lines count from 1, so 0 can stand for a test without a frame in the file, as for
        // those passed or skipped.
        EXPECT_EQ(line.value_or(0), row.lineInSource);
    }
    // With every row found above, an equal count shows that the report has no test the table
    // leaves out.
    EXPECT_EQ(report.tests, std::size(rows));
}

TEST_F(LauncherReport, FailedFirstAndCounted)
{
    // The two passed tests (10 - 6 - 1 - 1) go unmentioned, since a summary with failures leaves
    // them out.
    EXPECT_EQ(summaryText(report), "10 tests, 6 failed, 1 aborted, 1 skipped");
    ASSERT_EQ(report.classes.size(), 2u);
    for (const TestClass &c : report.classes) {
        SCOPED_TRACE(c.name);
        // The first test that did not fail must sit at the index equal to the failed count: with 5
        // failures, at index 5. Where all failed, this is the end iterator and the distance is the
        // size of the list. The check after it makes sure no failure follows.
        const auto firstOther = std::find_if(c.tests.begin(), c.tests.end(),
                                             [](const TestResult &t) { return t.status != TestStatus::Failed; });
        EXPECT_EQ(static_cast<std::size_t>(firstOther - c.tests.begin()), c.failed);
        EXPECT_TRUE(std::none_of(firstOther, c.tests.end(),
                                 [](const TestResult &t) { return t.status == TestStatus::Failed; }));
    }
}

TEST(TestReport, SummaryTexts)
{
    // There is no passed count to set: it is what the other three leave of the total, so 4 tests
    // with 1 skipped give 3 passed. It appears only when nothing failed but something was aborted
    // or skipped.
    const auto withCounts = [](std::size_t tests, std::size_t failed, std::size_t aborted, std::size_t skipped) {
        TestReport report;
        report.tests = tests, report.failed = failed, report.aborted = aborted, report.skipped = skipped;
        return summaryText(report);
    };
    EXPECT_EQ(withCounts(0, 0, 0, 0), "no tests found");
    EXPECT_EQ(withCounts(3, 0, 0, 0), "3 tests, all passed");
    EXPECT_EQ(withCounts(1, 0, 0, 0), "1 test, all passed");
    EXPECT_EQ(withCounts(5, 1, 0, 0), "5 tests, 1 failed");
    EXPECT_EQ(withCounts(4, 0, 0, 1), "4 tests, 3 passed, 1 skipped");
    EXPECT_EQ(withCounts(2, 0, 2, 0), "2 tests, 0 passed, 2 aborted");
}

TEST(TestReport, BadReportsAreErrors)
{
    // Cut-off XML, a wrong root element, empty text and a file that cannot be opened all end in
    // the same exception type, so a caller needs to catch just one.
    EXPECT_THROW(readReport("<testsuite><testcase name='a'"), ReportError);
    EXPECT_THROW(readReport("<results/>"), ReportError);
    EXPECT_THROW(readReport(""), ReportError);
    EXPECT_THROW(readReportFile("/nonexistent/TEST-junit-jupiter.xml"), ReportError);
    // A suite with no tests is a report that found none.
    EXPECT_EQ(summaryText(readReport("<testsuite name='JUnit Jupiter' tests='0'/>")), "no tests found");
}

TEST(TestReport, ExpectedAndActual)
{
    using Values = std::optional<std::pair<std::string, std::string>>;
    // Text may come before "expected:", but nothing may follow the closing bracket of the actual
    // value, so "and more" gives no pair. Both values need their angle brackets; empty brackets
    // give an empty value, not a missing one.
    const std::pair<const char *, Values> rows[] = {
        {"expected: <5> but was: <4>", Values{{"5", "4"}}},
        {"size ==> expected: <3> but was: <2>", Values{{"3", "2"}}},
        {"array contents differ at index [1], expected: <2> but was: <3>", Values{{"2", "3"}}},
        {"expected: <> but was: <x>", Values{{"", "x"}}},
        {"expected: <a> but was: <b> and more", std::nullopt},
        {"expected: not equal but was: <5>", std::nullopt},
        {"empty cart", std::nullopt},
    };
    for (const auto &[message, values] : rows)
        EXPECT_EQ(expectedAndActual(message), values) << message;
}

TEST(TestReport, FirstDifferenceIsAtACharacter)
{
    // Positions are byte offsets in UTF-8, moved back to where the character starts. In Größe and
    // Grüße the bytes first differ at 3, inside the two-byte ö and ü, so the answer is 2. The
    // check mark takes three bytes, which puts the letter after it at 3. When one text begins the
    // other, the difference is at the shorter one's end; equal texts have none.
    const std::tuple<const char *, const char *, std::optional<std::size_t>> rows[] = {
        {"same", "same", std::nullopt},
        {"abc", "abd", 2},
        {"ab", "abc", 2},
        {"abc", "ab", 2},
        {"", "x", 0},
        // ä and å share their first byte: the difference is the character's.
        {"xä", "xå", 1},
        {"Größe", "Grüße", 2},
        {"✓a", "✓b", 3},
    };
    for (const auto &[expected, actual, at] : rows)
        EXPECT_EQ(firstDifference(expected, actual), at) << expected << " / " << actual;
}
