#include "search/search.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace kestova;

namespace {

// The rule written as plainly as possible, to hold the fast search against.
std::size_t naiveFind(const std::string &text, std::size_t from, const std::string &needle, bool matchCase)
{
    const auto fold = [matchCase](char c) { return !matchCase && c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    if (needle.empty())
        return notFound;
    for (std::size_t p = from; p + needle.size() <= text.size(); ++p) {
        std::size_t i = 0;
        while (i < needle.size() && fold(text[p + i]) == fold(needle[i]))
            ++i;
        if (i == needle.size())
            return p;
    }
    return notFound;
}

} // namespace

TEST(SearchFind, Cases)
{
    const struct {
        const char *text;
        std::size_t from;
        const char *needle;
        bool matchCase;
        std::size_t expected;
    } cases[] = {
        // Find Next walking through "xabcabc", each time from the last match's end.
        {"xabcabc", 0, "abc", true, 1},
        {"xabcabc", 4, "abc", true, 4},
        {"xabcabc", 7, "abc", true, notFound},
        // A match that starts before `from` is never found, also when it reaches past it.
        {"abcx", 1, "abc", false, notFound},
        {"xabcabc", 2, "abc", false, 4},
        {"abc", 0, "", true, notFound},
        {"abc", 0, "", false, notFound},
        {"", 0, "", false, notFound},
        {"abc", 4, "c", true, notFound},
        {"ab", 0, "abc", false, notFound},
        {"xABC", 0, "abc", false, 1},
        {"xaBc", 0, "abc", false, 1},
        {"xABC aBc abc", 0, "abc", true, 9},
        {"HELLO", 0, "hElLo", false, 0},
        // Only a-z and A-Z fold: bytes that differ from a letter's case by
        // the same bit do not. '@'/'`', '['/'{', '^'/'~' sit around the letters.
        {"A[", 0, "a{", false, notFound},
        {"@Z", 0, "`z", false, notFound},
        {"x^", 0, "X~", false, notFound},
        {"{}", 0, "{}", false, 0},
        // UTF-8: a-umlaut C3 A4, A-umlaut C3 84, also where the two differ by 0x20.
        {"\xC3\x84", 0, "\xC3\xA4", false, notFound},
        {"\xC3\x84", 0, "\xC3\xA4", true, notFound},
        {"x\xC3\xA4", 0, "\xC3\xA4", false, 1},
        {"K\xC3\xA4se", 0, "k\xC3\xA4SE", false, 0},
        {"K\xC3\x84SE", 0, "k\xC3\xA4se", false, notFound},
        // Latin-1: a-umlaut E4, A-umlaut C4.
        {"\xC4", 0, "\xE4", false, notFound},
        {"\xC4", 0, "\xE4", true, notFound},
        {"K\xE4se", 0, "K\xE4SE", false, 0},
        {"K\xC4SE", 0, "k\xE4se", false, notFound},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(findForward(c.text, c.from, c.needle, c.matchCase), c.expected)
            << '"' << c.text << "\" from " << c.from << " needle \"" << c.needle << "\" matchCase " << c.matchCase;
    }
    // NUL bytes are text like any other.
    const std::string withNul("a\0bA\0B", 6);
    EXPECT_EQ(findForward(withNul, 1, std::string("a\0b", 3), false), 3u);
    EXPECT_EQ(findForward(withNul, 0, std::string("\0B", 2), true), 4u);
}

// Where a fast search goes wrong: periodic needles, texts full of near
// misses (which also hand the search over to its worst-case part), a
// mismatch in the last period. Texts made by repeating a short random word
// with bytes changed here and there make those common. The alphabet holds
// letters in both cases and the bytes beside them that must not fold.
// Every start offset is tried, in both modes.
TEST(SearchFind, AgreesWithPlainScanOnRandomTexts)
{
    std::mt19937 random(20240611);
    const std::string alphabet = "aAbB@`";
    const auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const auto randomByte = [&] { return alphabet[upTo(alphabet.size() - 1)]; };
    const auto randomWord = [&](std::size_t maxLen) {
        std::string s(upTo(maxLen), ' ');
        for (char &c : s)
            c = randomByte();
        return s;
    };
    const auto repeated = [](const std::string &word, std::size_t length) {
        std::string s;
        while (s.size() < length)
            s += word;
        return s.substr(0, length);
    };
    for (int round = 0; round < 1500; ++round) {
        std::string text, needle;
        const std::string word = randomWord(2) + randomByte();
        if (round % 2) {  // random texts, needles random or cut from the text
            text = randomWord(40);
            needle = randomWord(8);
            if (round % 4 == 1 && !text.empty()) {
                const std::size_t at = upTo(text.size() - 1);
                needle = text.substr(at, 1 + upTo(std::min<std::size_t>(12, text.size() - at) - 1));
            }
        } else {  // a repeated word with a few changes; the needle cut
                  // around the last change, so near misses precede it,
                  // and sometimes changed itself, so it almost never matches
            text = repeated(word, 200);
            std::size_t changed = upTo(text.size() - 1);
            for (std::size_t k = upTo(3); k > 0; --k)
                text[changed = upTo(text.size() - 1)] = randomByte();
            const std::size_t at = changed - std::min<std::size_t>(changed, upTo(20));
            needle = text.substr(at, 1 + upTo(std::min<std::size_t>(40, text.size() - at) - 1));
            if (round % 4 == 0)
                needle[upTo(needle.size() - 1)] = randomByte();
        }
        for (bool matchCase : {false, true}) {
            for (std::size_t from = 0; from <= text.size() + 1; ++from) {
                ASSERT_EQ(findForward(text, from, needle, matchCase), naiveFind(text, from, needle, matchCase))
                    << '"' << text << "\" from " << from << " needle \"" << needle << "\" matchCase " << matchCase;
            }
        }
    }
}

// Periodic needles of two letters, short and long, in texts of their
// period changed every few bytes: whole matches are rare, and the search
// must get every shift by the period right.
TEST(SearchFind, PeriodicNeedlesInNearlyPeriodicTexts)
{
    std::mt19937 random(7);
    const auto upTo = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const auto twoLetters = [&] { return "aB"[upTo(1)]; };
    const auto repeated = [](const std::string &word, std::size_t length) {
        std::string s;
        while (s.size() < length)
            s += word;
        return s.substr(0, length);
    };
    for (int round = 0; round < 20000; ++round) {
        std::string period(1 + upTo(5), ' ');
        for (char &c : period)
            c = twoLetters();
        const std::string needle = repeated(period, 4 + upTo(round % 2 ? 20 : 50));
        std::string text = repeated(needle.substr(0, needle.size() - upTo(2)), 250);
        for (std::size_t at = upTo(needle.size()); at < text.size(); at += 1 + upTo(2 * needle.size()))
            text[at] = twoLetters();
        const std::size_t from = round % 3 ? 0 : upTo(text.size());
        for (bool matchCase : {false, true}) {
            ASSERT_EQ(findForward(text, from, needle, matchCase), naiveFind(text, from, needle, matchCase))
                << '"' << text << "\" from " << from << " needle \"" << needle << "\" matchCase " << matchCase;
        }
    }
}

// Runs of one letter against a needle made of it: nearly every place is a
// near miss, the case in which a plain scan turns quadratic.
TEST(SearchFind, LongNearMisses)
{
    const std::string run(5000, 'a');
    const std::string needle = std::string(300, 'A') + "b";
    EXPECT_EQ(findForward(run + "aB" + run, 0, needle, false), run.size() + 1 - 300);
    EXPECT_EQ(findForward(run + "aB" + run, 0, needle, true), notFound);
    EXPECT_EQ(findForward(run, 0, std::string(300, 'A'), false), 0u);
    EXPECT_EQ(findForward(run + "b", 4700, needle, false), 4700u);
    EXPECT_EQ(findForward(run + "b", 4701, needle, false), notFound);
}

TEST(SearchReplace, SelectionCountsOnlyWhenExactlyTheFindText)
{
    const struct {
        std::size_t start, length;
        const char *find;
        bool expected;
    } cases[] = {
        {1, 3, "abc", true},
        {1, 3, "ABC", false},   // equal only when case is ignored
        {1, 2, "abc", false},
        {0, 3, "abc", false},   // a hand-made selection elsewhere
        {5, 3, "abc", false},   // past the end
        {2, 0, "", true},       // an empty selection "is" an empty find text
    };
    for (const auto &c : cases)
        EXPECT_EQ(selectionIsMatch("xabcx", c.start, c.length, c.find), c.expected)
            << c.start << "+" << c.length << " \"" << c.find << '"';
}

TEST(SearchReplace, ReplaceAllAsOneEdit)
{
    const struct {
        const char *text;
        std::size_t selStart, selLength;
        const char *find, *replacement;
        bool matchCase;
        const char *result;     // the document after the edit
        std::size_t count, caret;
        bool beep;
    } cases[] = {
        {"aaa", 0, 0, "a", "aa", false, "aaaaaa", 3, 6, true},
        // The replacement holds the find text: each search starts after it.
        {"abab", 0, 0, "ab", "aab", true, "aabaab", 2, 6, true},
        // Matches never overlap.
        {"aaaaa", 0, 0, "aa", "b", true, "bba", 2, 2, true},
        // "a" inserted before the remaining "b" forms "ab" across its edge: not found.
        {"abb", 0, 0, "ab", "a", true, "ab", 1, 1, true},
        // The selection is exactly the find text: it is the first match, and
        // a match before it stays.
        {"ab ab ab", 3, 2, "ab", "X", true, "ab X X", 2, 6, true},
        // Equal only when case is ignored: the selection is passed over and
        // the search starts at its end.
        {"AB ab", 0, 2, "ab", "X", false, "AB X", 1, 4, true},
        // A hand-made selection that is not the match, and no match after it.
        {"hello world", 0, 5, "xyz", "Q", false, "hello world", 0, 0, true},
        // A hand-made selection inside a match: the search starts at its end.
        {"ab cd ab", 0, 1, "ab", "X", true, "ab cd X", 1, 7, true},
        // The caret in the middle: matches before it stay.
        {"a a a", 2, 0, "a", "X", true, "a X X", 2, 5, true},
        {"Abc aBC abc", 0, 0, "abc", "x", false, "x x x", 3, 5, true},
        {"Abc aBC abc", 0, 0, "abc", "x", true, "Abc aBC x", 1, 9, true},
        // Replacing with nothing.
        {"a-b-c", 0, 0, "-", "", true, "abc", 2, 2, true},
        // An empty find text: nothing is replaced; with nothing selected
        // the step stops before any search, so there is no beep either.
        {"abc", 1, 0, "", "X", false, "abc", 0, 0, false},
        {"abc", 1, 1, "", "X", false, "abc", 0, 0, true},
    };
    for (const auto &c : cases) {
        const std::string text = c.text;
        const ReplaceAllEdit edit = replaceAll(text, c.selStart, c.selLength, c.find, c.replacement, c.matchCase);
        std::string document = text;
        if (edit.count > 0)
            document.replace(edit.start, edit.end - edit.start, edit.text);
        const std::string label = text + " sel " + std::to_string(c.selStart) + "+" + std::to_string(c.selLength) +
                                  " find \"" + c.find + "\" by \"" + c.replacement + '"';
        EXPECT_EQ(document, c.result) << label;
        EXPECT_EQ(edit.count, c.count) << label;
        if (edit.count > 0) {
            EXPECT_EQ(edit.caret, c.caret) << label;
        }
        EXPECT_EQ(edit.beep, c.beep) << label;
    }
}

// The edit covers only the first match to the last, so the bytes around
// it are never part of the replacement the editor makes.
TEST(SearchReplace, EditSpansFirstToLastMatchOnly)
{
    const ReplaceAllEdit edit = replaceAll("head [x] mid [x] tail", 0, 0, "[x]", "<y>", true);
    EXPECT_EQ(edit.start, 5u);
    EXPECT_EQ(edit.end, 16u);
    EXPECT_EQ(edit.text, "<y> mid <y>");
    EXPECT_EQ(edit.caret, 16u);
}
