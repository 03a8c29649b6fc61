#include "output/outputtext.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kestova::OutputText;

namespace {

std::vector<std::string> linesOf(const OutputText &text)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

// Lines end where the text control ends them, however the output is cut.
TEST(OutputText, LinesEndAtLfCrAndCrLfAtEveryCut)
{
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\ntwo\n", {"one", "two", ""}},
        {"one\r\ntwo\rthree\n\nfour", {"one", "two", "three", "", "four"}},
        {"\r\r\n\n", {"", "", "", ""}},
        {"tab\there\r", {"tab\there", ""}},
    };
    for (const auto &c : cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            OutputText text;
            text.append(std::string_view(c.bytes).substr(0, cut));
            text.append(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(linesOf(text), c.lines) << c.bytes << " cut at " << cut;
            EXPECT_EQ(text.bytes(), c.bytes);
            std::size_t longest = 0;
            for (const auto &line : c.lines)
                longest = std::max(longest, line.size());
            EXPECT_EQ(text.longestLine(), longest) << c.bytes << " cut at " << cut;
            for (std::size_t line = 0; line < text.lineCount(); ++line)
                EXPECT_EQ(text.lineAt(text.lineStart(line)), line);
        }
    }
}

// Big output keeps every byte and line through many reallocations.
TEST(OutputText, ManyPiecesKeepEveryByte)
{
    OutputText text;
    std::string all;
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
        text.append(piece);
        all += piece;
    }
    EXPECT_EQ(text.bytes(), all);
    ASSERT_EQ(text.lineCount(), 20001u);
    EXPECT_EQ(text.line(12345), "line 12345");
    EXPECT_EQ(text.lineAt(all.find("line 778\n")), 778u);
}

TEST(OutputText, ErrorRunsJoinAndAreCutToTheRange)
{
    OutputText text;
    text.append("out\n");            // 0..4
    text.append("err1\n", true);     // 4..9
    text.append("err2\n", true);     // 9..14, joins the last
    text.append("out\n");            // 14..18
    text.append("err3\n", true);     // 18..23
    using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(text.errorRuns(0, text.size()), (Runs{{4, 14}, {18, 23}}));
    EXPECT_EQ(text.errorRuns(6, 20), (Runs{{6, 14}, {18, 20}}));
    EXPECT_EQ(text.errorRuns(14, 18), Runs{});
    EXPECT_EQ(text.errorRuns(0, 4), Runs{});
}

} // namespace
