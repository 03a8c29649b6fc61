// Words quoted for a shell: a real /bin/sh must read every one back as it was.
#include "base/shellwords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace kestova;

namespace {

// The words a real shell makes of `line`, each ended by a NUL as printf prints them.
std::vector<std::string> wordsTheShellReads(const std::string &line)
{
    // The shell's printf reuses its format until the arguments run out, so one '%s\0' covers
    // however many words the line holds. The words are only arguments here: a leading javac is not
    // run, and the % of "100%" is not read as a format.
    std::FILE *out = ::popen(("printf '%s\\0' " + line).c_str(), "r");
    if (!out)
        return {};
    std::string bytes;
    char buffer[4096];
    // Appending by count keeps the NULs that part the words; appending as a C string would stop at
    // the first one.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        bytes.append(buffer, n);
    ::pclose(out);
    std::vector<std::string> words;
    // Two NULs in a row give an empty word, so "a\0\0b\0" becomes a, "" and b. Bytes after the
    // last NUL are dropped.
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(bytes.substr(start, end - start));
    return words;
}

} // namespace

TEST(ShellWords, QuotedWordsReachARealShellUnchanged)
{
    const std::vector<std::string> words{
        "javac", "-Xlint:all", "/home/u/My Java/Hello.java", "it's", "$(touch x)", "`id`", "$HOME", "*.java", "~",
        "a;b", "a|b", "x\ty", "\"q\"", "back\\slash", "-rf", "", "caf\xe9", "100%", "a=b,c"};
    const std::string line = shellCommandLine(words);
    EXPECT_EQ(wordsTheShellReads(line), words) << line;
    // What needs no quotes gets none, so the line reads as typed.
    EXPECT_EQ(shellCommandLine({"javac", "-Xlint:all", "-d", "/tmp/out", "Hello.java"}),
              "javac -Xlint:all -d /tmp/out Hello.java");
    EXPECT_EQ(shellQuote("My File.java"), "'My File.java'");
    // Nothing can escape a quote inside single quotes, so the word is closed after it, \' adds the
    // quote, and a new quoted part holds the s.
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
    // Without the quotes an empty word would vanish from the line and shift the arguments after
    // it.
    EXPECT_EQ(shellQuote(""), "''");
}

TEST(ShellWords, SplitLikeAShellWithoutOne)
{
    // Inside double quotes a backslash escapes only ", $, ` and itself, so "a\nb" keeps both
    // characters. An unclosed quote runs to the end of the text, and a final lone backslash stays.
    const struct { const char *text; std::vector<std::string> words; } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"java", {"java"}},
        {"  /usr/bin/java\t-cp  .  ", {"/usr/bin/java", "-cp", "."}},
        {"'/opt/my jdk/bin/java' -Xmx1g", {"/opt/my jdk/bin/java", "-Xmx1g"}},
        {"\"/opt/my jdk/bin/java\"", {"/opt/my jdk/bin/java"}},
        {"a'b c'd", {"ab cd"}},
        {"'it''s'", {"its"}},
        {"'a\\b' 'x\"y'", {"a\\b", "x\"y"}},
        {"\"a\\\"b\" \"\\$HOME\" \"\\`x\\`\" \"\\\\\"", {"a\"b", "$HOME", "`x`", "\\"}},
        {"\"a\\nb\" \"it's\"", {"a\\nb", "it's"}},
        {"my\\ prog \\'q \\\\", {"my prog", "'q", "\\"}},
        {"'' \"\" x", {"", "", "x"}},
        {"$HOME $(touch x) `id` *.java ~ a;b", {"$HOME", "$(touch", "x)", "`id`", "*.java", "~", "a;b"}},
        {"'open ended", {"open ended"}},
        {"\"open \\\"ended", {"open \"ended"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitShellWords(c.text), c.words) << c.text;
}

TEST(ShellWords, SplitReadsBackWhatQuotingWrote)
{
    const std::vector<std::string> words{"a b", "it's", "", "\\", "\"", "plain"};
    EXPECT_EQ(splitShellWords(shellCommandLine(words)), words);
}
