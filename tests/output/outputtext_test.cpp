#include "output/outputtext.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <vector>

using kestova::OutputText;

namespace {

std::vector<std::string> linesOf(const OutputText &text)
{
    std::vector<std::string> lines;
    for (std::size_t i = text.firstLine(); i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

// A field of /proc/self/status, in kB.
long statusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

constexpr bool sanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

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
    EXPECT_EQ(text.errorRuns(0, text.endOffset()), (Runs{{4, 14}, {18, 23}}));
    EXPECT_EQ(text.errorRuns(6, 20), (Runs{{6, 14}, {18, 20}}));
    EXPECT_EQ(text.errorRuns(14, 18), Runs{});
    EXPECT_EQ(text.errorRuns(0, 4), Runs{});
}

// Past its limit the store keeps the last of the output, from a line's
// start: exactly the bytes that came last, the lines numbered as they were
// from the program's first, standard error still marked, however the
// pieces fell.
TEST(OutputText, OldestLinesMakeWayWholeAndKeepTheirNumbers)
{
    const struct {
        const char *name;
        std::size_t limit;
        std::size_t lineBytes; // 0: lengths vary
        std::size_t piece;     // bytes a piece, cut anywhere
        std::size_t keptAtLeast; // once full: the line index takes its part of the limit
    } cases[] = {
        {"short lines, small pieces", 64 << 10, 0, 777, 32 << 10},
        {"short lines, pieces larger than the limit", 16 << 10, 0, 50000, 8 << 10},
        {"empty lines", 32 << 10, 1, 4096, 3 << 10},
        {"long lines", 256 << 10, 20000, 65536, 128 << 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string all;
        for (long n = 0; all.size() < 8 * c.limit; ++n) {
            const std::size_t length = c.lineBytes ? c.lineBytes : 1 + (n * 37) % 300;
            std::string line = std::to_string(n) + ":";
            line.resize(std::max(line.size(), length - 1), static_cast<char>('a' + n % 26));
            all += (c.lineBytes == 1 ? "" : line) + "\n";
        }
        OutputText text(c.limit);
        for (std::size_t at = 0, piece = 0; at < all.size(); at += c.piece, ++piece) {
            text.append(std::string_view(all).substr(at, c.piece), piece % 3 == 1);
            const std::size_t first = text.firstOffset();
            ASSERT_LE(text.bytes().size(), c.limit);
            ASSERT_EQ(text.endOffset(), std::min(all.size(), at + c.piece));
            ASSERT_EQ(text.bytes(), std::string_view(all).substr(first, text.endOffset() - first));
            ASSERT_TRUE(first == 0 || all[first - 1] == '\n') << "a line was cut at " << first;
            ASSERT_EQ(text.firstLine(), static_cast<std::size_t>(std::count(all.begin(), all.begin() + first, '\n')));
            for (const auto &[from, to] : text.errorRuns(0, text.endOffset()))
                ASSERT_TRUE(from >= first && (from / c.piece) % 3 == 1 && ((to - 1) / c.piece) % 3 == 1);
        }
        EXPECT_GT(text.firstLine(), 0u);
        EXPECT_GE(text.bytes().size(), c.keptAtLeast) << "more was dropped than the limit asks";
        // Every kept line by its number, and its number by its place.
        std::size_t start = text.firstOffset();
        for (std::size_t n = text.firstLine(); n + 1 < text.lineCount(); ++n) {
            const std::size_t end = all.find('\n', start);
            ASSERT_EQ(text.line(n), std::string_view(all).substr(start, end - start)) << "line " << n;
            ASSERT_EQ(text.lineStart(n), start);
            ASSERT_EQ(text.lineAt(start), n);
            start = end + 1;
        }
    }
}

// A line longer than the limit keeps its end, from a character's start.
TEST(OutputText, LineLongerThanTheLimitKeepsItsEnd)
{
    constexpr std::size_t limit = 10000;
    OutputText text(limit);
    text.append("before\n");
    std::string all = "before\n";
    std::string utf8;
    for (int k = 0; k < 150; ++k)
        utf8 += "\xc3\xa9"; // é
    for (int i = 0; i < 100; ++i) {
        text.append(utf8.substr(i % 2)); // a piece may start inside a character
        all += utf8.substr(i % 2);
    }
    EXPECT_LE(text.bytes().size(), limit);
    EXPECT_GT(text.bytes().size(), limit / 2);
    EXPECT_EQ(text.bytes(), std::string_view(all).substr(all.size() - text.bytes().size()));
    EXPECT_EQ(static_cast<unsigned char>(text.bytes().front()), 0xc3);
    EXPECT_EQ(text.firstLine(), 1u);
    EXPECT_EQ(text.line(1), text.bytes());
    EXPECT_EQ(text.lineAt(0), 1u);
}

// Output without end takes no more memory than the limit allows: the pages
// of dropped output go back to the system.
TEST(OutputText, EndlessOutputStaysWithinItsMemory)
{
    if (sanitized)
        GTEST_SKIP() << "the sanitizers' own memory grows with what they watch";
    constexpr std::size_t limit = 8 << 20;
    const std::string piece = [] {
        std::string lines;
        while (lines.size() < (1 << 20))
            lines += "a line of output, printed again and again and again, for ever\n";
        return lines;
    }();
    OutputText text(limit);
    text.append(piece);
    const long before = statusKb("VmRSS");
    for (int i = 0; i < 256; ++i)
        text.append(piece);
    EXPECT_EQ(text.endOffset(), 257 * piece.size());
    EXPECT_LT(statusKb("VmRSS") - before, 2 * static_cast<long>(limit >> 10));
}

// Memory that runs out leaves the store as it was, and it goes on taking
// output once there is memory again.
TEST(OutputText, AllocationFailureAddsNothing)
{
    if (sanitized)
        GTEST_SKIP() << "the sanitizers need more address space than the test can allow";
    const std::string piece(1 << 20, 'x');
    OutputText text;
    text.append("kept\n");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(statusKb("VmSize") + (64 << 10)) << 10;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
    std::size_t taken = 0;
    bool failed = false;
    try {
        for (; taken < 1024; ++taken)
            text.append(piece);
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    setrlimit(RLIMIT_AS, &old);
    ASSERT_TRUE(failed);
    EXPECT_EQ(text.endOffset(), 5 + taken * piece.size());
    EXPECT_EQ(text.lineCount(), 2u);
    EXPECT_EQ(text.line(0), "kept");
    text.append("\nmore\n");
    EXPECT_EQ(text.line(2), "more");
}

} // namespace
