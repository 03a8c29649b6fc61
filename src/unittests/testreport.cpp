/*
 * Turns the launcher's XML report into results grouped by class, and finds the texts and source
 * lines that go with them. readReport and readReportFile parse the XML and share readDocument,
 * which reads each test case, counts it and moves failures to the front. A report that cannot be
 * read or holds no test suite throws ReportError. Other helpers write the summary line, split an
 * assertion message into expected and actual values, find where those differ, and match stack
 * frames to source files.
 */
#include "unittests/testreport.h"

#include "run/runplan.h"
#include "run/stacktrace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

namespace kestova {
namespace {

// The launcher writes line breaks inside attributes as they are; the
// default reading would make blanks of them (attribute normalisation).
constexpr unsigned parseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

long long milliseconds(const char *seconds)
{
    // The parse does not depend on the locale, and text that is no number leaves this 0. Negative,
    // infinite and NaN values give 0 too; "0.0126" gives 12.6, rounded to 13.
    double value = 0;
    const std::string_view text(seconds);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::isfinite(value) && value > 0 ? std::llround(value * 1000) : 0;
}

// The value of a "key: value" line the launcher puts in a test's captured
// output (its unique id, its display name); empty when there is none.
std::string capturedValue(std::string_view output, std::string_view key)
{
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line = output.substr(start, end - start);
        // The size test makes sure that both bytes of ": " can follow the key. The first matching
        // line wins, and a key with nothing behind it gives an empty value, the same as no such
        // line.
        if (line.size() > key.size() + 1 && line.starts_with(key) && line.substr(key.size(), 2) == ": ")
            return std::string(line.substr(key.size() + 2));
        start = end + 1;
    }
    return {};
}

bool holdsStackFrame(std::string_view text)
{
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (parseStackFrame(text.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

std::string firstLine(std::string_view text)
{
    return std::string(text.substr(0, text.find('\n')));
}

TestResult readTestCase(const pugi::xml_node &testCase)
{
    TestResult result;
    result.className = testCase.attribute("classname").as_string();
    result.milliseconds = milliseconds(testCase.attribute("time").as_string());
    const std::string reported = testCase.attribute("name").as_string();
    const std::string_view output = testCase.child("system-out").text().get();
    const std::string displayName = capturedValue(output, "display-name");
    const std::string uniqueId = capturedValue(output, "unique-id");
    result.name = displayName.empty() ? reported : displayName;
    // One run of a template shows only its index and arguments ("[1] 1"):
    // the test it belongs to goes first.
    const std::size_t lastPart = uniqueId.rfind("/[");
    // 27 and 15 are the lengths of the two prefixes compared. With an id ending in
    // "/[test-template-invocation:#1]", the reported name "adds(int)[1]" is cut before its "[" and
    // joined to the display name "[1] 2", giving "adds(int) [1] 2".
    if (lastPart != std::string::npos &&
        (uniqueId.compare(lastPart, 27, "/[test-template-invocation:") == 0 ||
         uniqueId.compare(lastPart, 15, "/[dynamic-test:") == 0) &&
        !displayName.empty())
        result.name = reported.substr(0, reported.find('[')) + " " + displayName;

    // A failure and an error both count as Failed, and the failure is read when both are there.
    // With neither of them and no skipped element, the result keeps the status it began with.
    if (const auto failure = testCase.child("failure") ? testCase.child("failure") : testCase.child("error")) {
        result.status = TestStatus::Failed;
        result.message = failure.attribute("message").as_string();
        result.trace = failure.text().get();
        if (auto values = expectedAndActual(result.message)) {
            result.expected = std::move(values->first);
            result.actual = std::move(values->second);
        }
    } else if (const auto skipped = testCase.child("skipped")) {
        // A failed assumption is written with its stack trace, a disabled
        // test with its reason alone.
        const std::string_view text = skipped.text().get();
        if (holdsStackFrame(text)) {
            result.status = TestStatus::Aborted;
            result.trace = std::string(text);
            const std::string head = firstLine(text);
            // Cuts off the exception's class at the first ": ", so
            // "org.opentest4j.TestAbortedException: Assumption failed: no net" leaves "Assumption
            // failed: no net". A line without ": " is kept whole.
            const std::size_t colon = head.find(": ");
            result.message = colon == std::string::npos ? head : head.substr(colon + 2);
        } else {
            result.status = TestStatus::Skipped;
            result.message = std::string(text);
        }
    }
    return result;
}

TestReport readDocument(const pugi::xml_document &document)
{
    const pugi::xml_node suite = document.child("testsuite");
    if (!suite)
        throw ReportError("The test report holds no test suite");
    TestReport report;
    for (const pugi::xml_node &testCase : suite.children("testcase")) {
        TestResult result = readTestCase(testCase);
        auto it = std::find_if(report.classes.begin(), report.classes.end(),
                               [&](const TestClass &c) { return c.name == result.className; });
        if (it == report.classes.end()) {
            report.classes.push_back({result.className, {}, 0});
            // push_back may move the vector's storage and so invalidate the old iterator; it is
            // taken afresh from the end.
            it = report.classes.end() - 1;
        }
        ++report.tests;
        switch (result.status) {
        case TestStatus::Failed: ++report.failed, ++it->failed; break;
        case TestStatus::Aborted: ++report.aborted; break;
        case TestStatus::Skipped: ++report.skipped; break;
        case TestStatus::Passed: break;
        }
        it->tests.push_back(std::move(result));
    }
    // Needs the final counts, so it comes after the loop. Being stable, it puts classes with
    // failures first and keeps the report's order within both groups; the loop below does the same
    // for the tests of each class.
    std::stable_partition(report.classes.begin(), report.classes.end(), [](const TestClass &c) { return c.failed > 0; });
    for (TestClass &c : report.classes)
        std::stable_partition(c.tests.begin(), c.tests.end(),
                              [](const TestResult &t) { return t.status == TestStatus::Failed; });
    return report;
}

std::string counted(std::size_t count, std::string_view one)
{
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string_view statusText(TestStatus status)
{
    switch (status) {
    case TestStatus::Failed: return "failed";
    case TestStatus::Aborted: return "aborted";
    case TestStatus::Skipped: return "skipped";
    case TestStatus::Passed: return "passed";
    }
    return {};
}

TestReport readReport(std::string_view xml)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), parseOptions);
    if (!parsed)
        throw ReportError(std::string("The test report cannot be read: ") + parsed.description());
    return readDocument(document);
}

TestReport readReportFile(const std::string &fileName)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(fileName.c_str(), parseOptions);
    // A file that is missing or cannot be read is named in the message; for the rest the parser's
    // own description is given.
    if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error)
        throw ReportError("The test report cannot be read: " + fileName);
    if (!parsed)
        throw ReportError(std::string("The test report cannot be read: ") + parsed.description());
    return readDocument(document);
}

std::string summaryText(const TestReport &report)
{
    if (report.tests == 0)
        return "no tests found";
    std::string text = counted(report.tests, "test") + ", ";
    // readDocument counts a test in at most one of the three, so this does not go below zero. When
    // tests failed, the passed count is left out: 5 tests with 1 failed and 1 skipped give "5
    // tests, 1 failed, 1 skipped", while 4 with 1 skipped give "4 tests, 3 passed, 1 skipped".
    const std::size_t passed = report.tests - report.failed - report.aborted - report.skipped;
    if (report.failed > 0)
        text += std::to_string(report.failed) + " failed";
    else if (passed == report.tests)
        return text + "all passed";
    else
        text += std::to_string(passed) + " passed";
    if (report.aborted > 0)
        text += ", " + std::to_string(report.aborted) + " aborted";
    if (report.skipped > 0)
        text += ", " + std::to_string(report.skipped) + " skipped";
    return text;
}

std::string noReportText(const ExitStatus &status)
{
    return "No test report: " + runEndText("the launcher", status);
}

std::optional<std::pair<std::string, std::string>> expectedAndActual(std::string_view message)
{
    constexpr std::string_view expectedHead = "expected: <", actualHead = "> but was: <";
    // JUnit puts it at the start, or after the user's message and "==> ",
    // or after its own words (", expected: <2> but was: <3>").
    std::size_t start = message.find(expectedHead);
    // The head must open the message or follow a blank, so "unexpected: <" is passed over.
    while (start != std::string_view::npos && start > 0 && message[start - 1] != ' ')
        start = message.find(expectedHead, start + 1);
    if (start == std::string_view::npos)
        return std::nullopt;
    start += expectedHead.size();
    // The last separator is taken, so one inside the expected value stays part of it. For
    // "expected: <2> but was: <3>" start is 11, middle 12 and actualStart 24 of 26 bytes, giving
    // "2" and "3". The checks below turn away a message whose separator stands before the expected
    // value or that has no closing ">".
    const std::size_t middle = message.rfind(actualHead);
    if (middle == std::string_view::npos || middle < start - 1 || !message.ends_with('>') ||
        message.size() < middle + actualHead.size() + 1)
        return std::nullopt;
    const std::size_t actualStart = middle + actualHead.size();
    return std::pair{std::string(message.substr(start, middle - start)),
                     std::string(message.substr(actualStart, message.size() - 1 - actualStart))};
}

std::optional<std::size_t> firstDifference(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return std::nullopt;
    // The comparison stops at the end of the shorter text, so "ab" against "abc" gives 2, one past
    // the last byte of "ab".
    const auto differing = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    auto at = static_cast<std::size_t>(differing.first - expected.begin());
    // Back to the start of the character the differing byte is in; the
    // bytes before it are the same in both.
    const auto inCharacter = [&](std::size_t i) {
        return (i < expected.size() && continuationByte(expected[i])) ||
               (i < actual.size() && continuationByte(actual[i]));
    };
    // "é" and "è" share their first UTF-8 byte and differ in the second, so offset 1 goes back to
    // 0. Both texts are looked at, as one of them may have ended there.
    while (at > 0 && inCharacter(at))
        --at;
    return at;
}

std::string testSourceFile(std::string_view className, std::string_view sourceDirectory,
                           std::span<const std::string> roots)
{
    // A nested class has no file of its own: "app.OrderTest$Empty" is looked for in
    // OrderTest.java. For a class without a package rfind gives npos, and npos + 1 is 0, so the
    // whole name is used.
    const std::string outer(className.substr(0, className.find('$')));
    StackFrame frame;
    frame.className = outer;
    frame.file = outer.substr(outer.rfind('.') + 1) + ".java";
    return findFrameSource(frame, sourceDirectory, roots);
}

std::optional<long> firstLineIn(std::string_view trace, std::string_view file, std::string_view sourceDirectory,
                                std::span<const std::string> roots)
{
    // A Java trace lists the innermost call first, so the first frame found in the file is the
    // deepest one there. Paths are compared as text, so `file` has to be spelled as
    // findFrameSource returns it; testSourceFile gives such a path.
    for (std::size_t start = 0; start < trace.size();) {
        const std::size_t end = std::min(trace.find('\n', start), trace.size());
        if (const auto frame = parseStackFrame(trace.substr(start, end - start));
            frame && findFrameSource(*frame, sourceDirectory, roots) == file)
            return frame->line;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace kestova
