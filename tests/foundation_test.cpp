/*
 * Checks small rules on text, error messages and command tables by comparing results with fixed
 * expectations. The tests share no fixture, so they can run in any order. Most walk a local table
 * of inputs and expected results, and the failure message names the case. Two checks go further:
 * the text probe gets the same bytes cut at different places and must reach the same verdict, and
 * the run cutter's output is tested for properties as well as for exact bytes.
 */
#include "app/commands.h"
#include "base/errors.h"
#include "base/filefilter.h"
#include "editor/caretplace.h"
#include "colouring/longline.h"
#include "editor/textentry.h"
#include "editor/textprobe.h"

#include <gtest/gtest.h>

using namespace kestova;

TEST(LineColumn, PadsAndNeverCuts)
{
    // The line is padded to four places and the column to three, with a space after: 12 and 345
    // give two spaces, "12:345" and a space. 12345 and 1000 outgrow their fields and keep all
    // their digits, so the text gets longer.
    const struct { long long line, col; const char *text; } cases[] = {
        {1, 1, "   1:  1 "},
        {1, 3, "   1:  3 "},
        {12, 345, "  12:345 "},
        {12345, 1000, "12345:1000 "},
        {9999, 999, "9999:999 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lineColumnText(c.line, c.col), c.text) << c.line << ":" << c.col;
    // A width below the text's length must return the text whole, which is what lets large line
    // numbers through.
    EXPECT_EQ(PadLeft("abc", 2), "abc");
    EXPECT_EQ(PadLeft("", 2), "  ");
}

TEST(LineColumn, CountsCharactersAsTheControlDoes)
{
    const std::string ascii(21, 'a');
    // Without UTF-8 the count is the number of bytes. With it, a valid sequence counts once:
    // "caf\xC3\xA9 " is 5 characters in 6 bytes, so with the 21 letters it gives 26 against 27.
    const struct { std::string bytes; long long utf8, latin1; } cases[] = {
        {"", 0, 0},
        {ascii, 21, 21},                                      // runs of eight and the rest
        {"caf\xC3\xA9 " + ascii, 26, 27},                     // two-byte sequence before a run
        {ascii + "\xE2\x82\xAC\xF0\x9F\x98\x80", 23, 28},     // three and four bytes at the end
        {"\xE2\x82" + ascii, 23, 23},                        // cut sequence: each byte counts
        {"\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80", 11, 11},  // overlong, surrogate, past U+10FFFF
        {"\xEF\xBF\xBF\xEF\xBF\xBD", 4, 6},                  // U+FFFF counts by bytes, U+FFFD once
        {"\x80\xBFx", 3, 3},                                  // lone continuation bytes
        {std::string("a\0b", 3), 3, 3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(countCharacters(c.bytes, true), c.utf8) << c.bytes;
        EXPECT_EQ(countCharacters(c.bytes, false), c.latin1) << c.bytes;
    }
}

TEST(Commands, HintPartsAndTables)
{
    // The first bar splits a hint, and later bars belong to the long part. With no bar the whole
    // text serves as both parts, while "New|" has a long part that is present but empty.
    EXPECT_EQ(hintShortPart("New|"), "New");
    EXPECT_EQ(hintLongPart("New|"), "");
    EXPECT_EQ(hintShortPart("Create a new file"), "Create a new file");
    EXPECT_EQ(hintLongPart("Create a new file"), "Create a new file");
    EXPECT_EQ(hintLongPart("a|b|c"), "b|c");
    // These sizes are fixed on purpose: adding a command or button means changing the number here
    // too.
    EXPECT_EQ(childDependentCommands().size(), 25u);
    // The design's twelve, then Run in Output Window.
    ASSERT_EQ(toolBar().size(), 13u);
    EXPECT_EQ(toolBar()[11].name, "ExitBtn");
    ASSERT_EQ(mainMenu().size(), 6u);
    EXPECT_EQ(mainMenu()[0].items[lastFileMenuIndex - 1].caption, "Save &As...");
}

TEST(Commands, EachCommandHasOneMenuItemAndButtonsShareIt)
{
    // One counter for each command, indexed by its enum value. A value outside the range makes
    // at() throw instead of writing past the end.
    std::vector<int> items(commandCount);
    for (const MenuDef &menu : mainMenu())
        for (const MenuItemDef &item : menu.items) {
            // A "-" caption marks a separator, and separators are exactly the items without a
            // command.
            EXPECT_EQ(item.caption == "-", !item.command) << item.name;
            if (item.command)
                ++items.at(static_cast<std::size_t>(*item.command));
        }
    // Comparing with all ones catches both a command left out of the menus (0) and one listed
    // twice (2).
    EXPECT_EQ(items, std::vector<int>(commandCount, 1));
    for (const ButtonDef &button : toolBar())
        EXPECT_EQ(menuItemOf(button.command).command, button.command) << button.name;
}

TEST(ErrorBox, FullStopRule)
{
    // A full stop is added only after a closing letter or digit in these cases. Text ending in
    // punctuation stays as it is, and empty text stays empty.
    const struct { const char *in, *out; } cases[] = {
        {"CreateProcess failed", "CreateProcess failed."},
        {"", ""},
        {"Error 5", "Error 5."},
        {"Done.", "Done."},
        {"Really!", "Really!"},
        {"(x)", "(x)"},
        {"a b -", "a b -"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorBoxText(c.in), c.out) << c.in;
    EXPECT_EQ(ioErrorMessage(ENOENT), "File not found");
    EXPECT_EQ(ioErrorMessage(ENOTDIR), "Invalid filename");
    EXPECT_EQ(ioErrorMessage(EMFILE), "Too many open files");
    EXPECT_EQ(ioErrorMessage(EACCES), "File access denied");
    // An errno without its own wording falls back to its number, taken from the macro because the
    // value differs between platforms.
    EXPECT_EQ(ioErrorMessage(ELOOP), "I/O error " + std::to_string(ELOOP));
}

TEST(TextProbe, Utf8AndLineEnds)
{
    // The first line end decides crlf: "plain\nascii\r\n" is false though a CRLF follows, and a
    // lone CR coming first also gives false. A sequence cut off by the end of the text makes it
    // not UTF-8.
    const struct { std::string bytes; bool utf8; bool crlf; } cases[] = {
        {"plain\nascii\r\n", true, false},
        {"dos\r\nfile\n", true, true},
        {"nbsp \xC2\xA0 here\r\n", true, true},
        {"latin \xA0 byte\n", false, false},
        {"overlong \xC0\xAF", false, false},
        {"surrogate \xED\xA0\x80", false, false},
        {"cut \xE2\x82", false, false},
        {"euro \xE2\x82\xAC and \xF0\x9F\x98\x80", true, false},
        {"lone\rcr\r\n", true, false},
        {std::string("nul\0byte\r\n", 11), true, true},
    };
    for (const auto &c : cases) {
        // Every split point must give the same verdict as one piece.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // A fresh probe for each cut, since it carries state from one feed to the next. A cut
            // may fall between CR and LF or inside a multi-byte character, and at either end one
            // of the pieces is empty.
            TextProbe p;
            p.feed(std::string_view(c.bytes).substr(0, cut));
            p.feed(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(p.isUtf8(), c.utf8) << c.bytes << " cut " << cut;
            EXPECT_EQ(p.usesCrLf(), c.crlf) << c.bytes << " cut " << cut;
        }
    }
}

TEST(TextEntry, WhatADocumentCanHold)
{
    using E = SourceEncoding;
    // An empty optional means the text can be stored. Latin-1 takes characters up to U+00FF, and
    // half a surrogate pair is refused in both encodings.
    const struct { std::u16string text; E encoding; std::optional<char32_t> refused; } cases[] = {
        {u"", E::Latin1, {}},
        {u"plain ascii\r\n", E::Latin1, {}},
        {u"\u00e9t\u00e9 \u00ff \u00a0", E::Latin1, {}}, // the top of Latin-1 goes in
        {std::u16string(u"nul\0byte", 8), E::Latin1, {}},
        {u"\u0100", E::Latin1, U'\u0100'},                  // the first character past it
        {u"abc \u20ac and \u0105", E::Latin1, U'\u20ac'},  // mixed: the first one named
        {u"face \U0001F600", E::Latin1, U'\U0001F600'},     // a pair is one character
        {u"\u20ac \U0001F600 \u0105", E::Utf8, {}},
        {u"lone \xD800 high", E::Utf8, U'\xD800'},
        {u"lone \xDC00 low", E::Utf8, U'\xDC00'},
        {u"reversed \xDC00\xD800", E::Utf8, U'\xDC00'},
        {u"cut at the end \xD83D", E::Latin1, U'\xD83D'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unstorableCharacter(c.text, c.encoding), c.refused)
            << std::string(c.text.begin(), c.text.end()) << (c.encoding == E::Utf8 ? " utf-8" : " latin-1");
}

TEST(TextEntry, RefusalSaysWhichCharacter)
{
    EXPECT_EQ(refusalText(U'\u20ac', SourceEncoding::Latin1),
              "Latin-1 document: \"\xE2\x82\xAC\" (U+20AC) cannot be stored; nothing was changed");
    EXPECT_EQ(refusalText(U'\U0001F600', SourceEncoding::Latin1),
              "Latin-1 document: \"\xF0\x9F\x98\x80\" (U+1F600) cannot be stored; nothing was changed");
    // A lone surrogate has no valid UTF-8 form to quote, so the message gives just its number and
    // doesn't mention the encoding.
    EXPECT_EQ(refusalText(U'\xD800', SourceEncoding::Utf8), "Half a character (U+D800) cannot be stored; nothing was changed");
}

TEST(TextProbe, LongestLine)
{
    const std::string longLine(longLineBytes, 'x');
    // Line ends don't count towards the length, and a last line without one still does. The final
    // two cases sit one byte below the limit and exactly on it.
    const struct { std::string bytes; std::size_t longest; } cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\nabcd\nx", 4},
        {"abcd\r\nab\r\n", 4},
        {"ab\rabcdef\rabc", 6},             // a lone CR ends a line
        {"abcdef\n\rab\r\n", 6},
        {"a\nabcdefgh\nab\rabcdefghij", 10}, // a CR past shorter pieces
        {longLine.substr(1) + "\n", longLineBytes - 1},
        {"a\n" + longLine, longLineBytes},
    };
    for (const auto &c : cases) {
        // Pieces of every size give the same length as the whole.
        for (std::size_t piece = 1; piece <= std::max<std::size_t>(c.bytes.size(), 1); piece = piece * 3 + 1) {
            TextProbe p;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                p.feed(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(p.longestLine(), c.longest) << c.bytes.substr(0, 40) << " in pieces of " << piece;
            // The limit is inclusive: a line of exactly longLineBytes is already long.
            EXPECT_EQ(p.hasLongLines(), c.longest >= longLineBytes);
        }
    }
}

TEST(LongLine, CutsLongRunsIntoAlternatingPieces)
{
    const auto run = [](std::size_t n, char style) { return std::string(n, style); };
    // Counting restarts at `from`, so a run that began before the range counts only with its part
    // inside it.
    const auto longestRun = [](const std::string &s, std::size_t from, std::size_t to) {
        std::size_t longest = 0;
        for (std::size_t i = from, n = 0; i < to; ++i)
            longest = std::max(longest, n = (i > from && s[i] == s[i - 1]) ? n + 1 : 1);
        return longest;
    };
    const std::size_t typed = longLineMaxRun;
    // Equal cutFrom and cutTo mean nothing may change. A run of longLineMaxRun bytes stays whole,
    // and one byte more gets it cut.
    const struct { std::string styles; std::size_t cutFrom, cutTo; } cases[] = {
        {"", 0, 0},
        {run(2, 0) + run(2, 1) + run(typed, 0) + run(3, 1), 0, 0}, // short runs stay
        {run(typed + 1, 0), 0, typed + 1},                          // the whole document, as loaded
        {run(2, 1) + run(1000, 0) + run(2, 1), 2, 1002},            // a paste between pieces
        {run(3, 0) + run(typed + 7, 1), 3, typed + 10},             // a run of style 1 at the end
    };
    for (const auto &c : cases) {
        std::string styles = c.styles;
        EXPECT_EQ(cutLongRuns(styles), c.cutFrom != c.cutTo);
        ASSERT_EQ(styles.size(), c.styles.size());
        EXPECT_EQ(styles.substr(0, c.cutFrom), c.styles.substr(0, c.cutFrom));
        EXPECT_EQ(styles.substr(c.cutTo), c.styles.substr(c.cutTo));
        if (c.cutFrom == c.cutTo)
            continue;
        // No piece may be longer than longLinePiece, and at least one must reach it.
        EXPECT_EQ(longestRun(styles, c.cutFrom, c.cutTo), longLinePiece);
        // The length is given because the set begins with a NUL, which would otherwise end the
        // string at once.
        EXPECT_TRUE(styles.find_first_not_of(std::string("\0\1", 2)) == std::string::npos);
        if (c.cutFrom > 0) { // the first piece is unlike the byte before it
            EXPECT_NE(styles[c.cutFrom], styles[c.cutFrom - 1]);
        }
    }
    std::string loaded = run(typed + 1, 0);
    cutLongRuns(loaded);
    // With nothing before the run, the first piece keeps style 0, then pieces of two bytes
    // alternate.
    EXPECT_EQ(loaded.substr(0, 6), std::string("\0\0\1\1\0\0", 6));
}

TEST(FileFilter, EntriesCarryTheirOwnPatterns)
{
    // Each name is followed by its own patterns in brackets, separated by spaces, as "Programs|*"
    // becomes "Programs (*)".
    EXPECT_EQ(nameFilters(openDialogFilter),
              (std::vector<std::string>{"Java file (*.java *.jav)", "Html file (*.html *.htm)", "All files (*)"}));
    EXPECT_EQ(nameFilters("Programs|*"), std::vector<std::string>{"Programs (*)"});
    EXPECT_TRUE(nameFilters("").empty());
}
