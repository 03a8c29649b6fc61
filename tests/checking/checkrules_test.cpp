#include "build/compilecommand.h"
#include "checking/checkrules.h"
#include "run/sourceroot.h"

#include <gtest/gtest.h>

using namespace kestova;

namespace {

using Words = std::vector<std::string>;

TEST(CheckRules, StatusCountsErrors)
{
    EXPECT_EQ(checkStatusText(0), "Check: no errors");
    EXPECT_EQ(checkStatusText(1), "Check: 1 error");
    EXPECT_EQ(checkStatusText(2), "Check: 2 errors");
}

struct RequestCase {
    const char *name;
    std::string directoryPath;
    std::string classPath;
    std::string moreSwitches;
    SourceEncoding encoding;
    const char *classPathVariable;
    Words options;
};

class CheckRequestTest : public testing::TestWithParam<RequestCase> {};

// The options come from the compile's own command line, so that the check
// reads the file as the compile does and finds what it finds.
TEST_P(CheckRequestTest, TakesTheCompilesOptions)
{
    const RequestCase &c = GetParam();
    CompileOptions compile{"/jdk/bin", c.directoryPath, c.classPath, makeSwitchBoxes(), c.moreSwitches};
    compile.switches[0].checked = true; // -g
    const std::string text = "package shop; class Hello {}";
    const CompileCommand command =
        compileCommand(compile, "/p/shop/Hello.java", sourceRootOf("/p/shop/Hello.java", text), "/home", c.encoding);
    // The caption may name the file from the program's own directory.
    const CheckRequest request = checkRequest(command, "/p", "shop/Hello.java", text, c.classPathVariable);
    EXPECT_EQ(request.options, c.options);
    EXPECT_EQ(request.encoding, c.encoding == SourceEncoding::Utf8 ? "UTF-8" : "ISO-8859-1");
    EXPECT_EQ(request.file, "/p/shop/Hello.java");
    EXPECT_EQ(request.text, text);
}

// The compile runs in the source root, /p, and names it as the source path.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckRequestTest,
    testing::Values(
        RequestCase{"plain", "", "", "", SourceEncoding::Utf8, nullptr,
                    {"-g", "-encoding", "UTF-8", "-sourcepath", "/p", "-classpath", "/p"}},
        RequestCase{"classPathVariable", "", "", "", SourceEncoding::Latin1, "lib/a.jar:/b",
                    {"-g", "-encoding", "ISO-8859-1", "-sourcepath", "/p", "-classpath", "/p/lib/a.jar:/b"}},
        // The output directory goes first on the class path; relative paths
        // are the compile's, from where it runs.
        RequestCase{"directories", "out dir", "lib::/abs", "", SourceEncoding::Utf8, "/ignored",
                    {"-g", "-d", "/p/out dir", "-encoding", "UTF-8", "-sourcepath", "/p", "-classpath",
                     "/p/out dir:/p/lib:/abs"}},
        // The launcher's own words go; the user's source path and a valued
        // option written with "=" stay, and a value is never taken for an
        // option.
        RequestCase{"switches", "", "", "-J-Xmx1g @more -Xlint:all --release=17 -Xmaxerrs -d -sourcepath s",
                    SourceEncoding::Utf8, nullptr,
                    {"-g", "-Xlint:all", "--release", "17", "-Xmaxerrs", "-d", "-sourcepath", "/p/s", "-encoding",
                     "UTF-8", "-classpath", "/p"}},
        RequestCase{"laterClassPathWins", "", "first", "-cp second", SourceEncoding::Utf8, nullptr,
                    {"-g", "-encoding", "UTF-8", "-sourcepath", "/p", "-classpath", "/p/second"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CheckRules, WhatAsksForWarnings)
{
    const std::vector<std::pair<Words, bool>> cases = {
        {{}, false},        {{"-nowarn"}, false},           {{"-Xlint:none"}, false},
        {{"-Xlint"}, true}, {{"-Xlint:deprecation"}, true}, {{"-deprecation"}, true},
        {{"-Werror"}, true}, {{"-g", "-Xlint:all"}, true},
    };
    for (const auto &[options, asked] : cases)
        EXPECT_EQ(asksForWarnings(options), asked) << testing::PrintToString(options);
}

// What javac printed for a check: the file's error and warning, another
// file's error, an error about no file, a note and the totals.
constexpr std::string_view printed = "/p/src/Main.java:3: error: cannot find symbol\n"
                                     "    int x = y;\n"
                                     "            ^\n"
                                     "  symbol:   variable y\n"
                                     "  location: class Main\n"
                                     "/p/src/Main.java:4: warning: [deprecation] getYear() in Date has been deprecated\n"
                                     "    int z = new java.util.Date().getYear();\n"
                                     "                                ^\n"
                                     "/p/lib/Cart.java:1: error: ';' expected\n"
                                     "class Cart { int a }\n"
                                     "                  ^\n"
                                     "error: warnings found and -Werror specified\n"
                                     "Note: Some input files use unchecked or unsafe operations.\n"
                                     "3 errors\n"
                                     "1 warning\n";

TEST(CheckRules, ResultHoldsTheFilesMessagesAndCountsItsErrors)
{
    const Diagnostic error{Severity::Error, "/p/src/Main.java", 3, 13,
                           "cannot find symbol\nsymbol:   variable y\nlocation: class Main"};
    const Diagnostic warning{Severity::Warning, "/p/src/Main.java", 4, 33,
                             "[deprecation] getYear() in Date has been deprecated"};
    CheckRequest request{"/p/src/Main.java", "UTF-8", "", {"-classpath", "/p"}};
    CheckResult result = checkResult(printed, request);
    EXPECT_EQ(result.marks, std::vector<Diagnostic>{error});
    EXPECT_EQ(result.errors, 2u) << "the file's error and the one about no file";

    request.options.push_back("-Xlint:all");
    result = checkResult(printed, request);
    EXPECT_EQ(result.marks, (std::vector<Diagnostic>{error, warning}));
    EXPECT_EQ(result.errors, 2u);

    EXPECT_EQ(checkResult("", request).marks, std::vector<Diagnostic>{});
    EXPECT_EQ(checkResult("", request).errors, 0u);
}

} // namespace
