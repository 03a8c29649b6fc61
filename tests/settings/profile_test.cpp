/*
 * Pins down how INI text is read and rewritten, first as pure string functions and then through a
 * file on disk. The string tests cover integer parsing, lookup by section and key, and replacing
 * or adding a value while the other lines keep their bytes. The file tests then check that reads
 * follow the disk and that a write which fails leaves the old content in place. Last come the
 * settings table, which reads and writes a whole set of values through the same file object, and
 * the choice of the configuration path from the environment. Most tests are tables of input and
 * expected result, so a new rule usually means a new row.
 */
#include "base/errors.h"
#include "settings/profile.h"
#include "settings/settings.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;
using namespace std::string_literals;

TEST(ProfileInteger, Rules)
{
    // The fallback is a number that no row expects as a parsed result, so a rejected text cannot
    // be mistaken for one that was read.
    const int def = -7;
    // Decimal and hexadecimal treat the top bit differently. Decimal 2147483648 is out of range
    // and gives the fallback, while 0x80000000 is taken as a 32-bit pattern and gives INT_MIN.
    // Leading spaces are skipped before a decimal or a $ number, but a tab is not, and anything
    // after the last digit, even one space, rejects the whole text.
    const struct { std::string text; int want; } cases[] = {
        {"", def},
        {"0", 0},
        {"42", 42},
        {"   42", 42},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"000000000000000000042", 42},
        {"2147483647", INT_MAX},
        {"2147483648", def},
        {"-2147483648", INT_MIN},
        {"-2147483649", def},
        {"99999999999999999999999999", def},
        {"42 ", def},
        {"42a", def},
        {"a42", def},
        {"\t42", def},
        {"- 42", def},
        {"--1", def},
        {"+", def},
        {"1.5", def},
        {"1e3", def},
        {"4\0"s "2", def},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x0", 0},
        {"0x", def},
        {"0x7FFFFFFF", INT_MAX},
        {"0x80000000", INT_MIN},
        {"0xFFFFFFFF", -1},
        {"0x000000000001", 1},   // leading zeros are not significant
        {"0x100000000", def},    // nine significant digits
        {"0x 1", def},
        {"0x-1", def},
        {"0xG", def},
        {" 0x10", def},          // the prefix counts only at the very start
        {"$FF", 255},
        {"  $ff", 255},
        {"$FFFFFFFF", -1},
        {"$0000000080000000", INT_MIN},
        {"$", def},
        {"$100000000", def},
        {"-$1", def},
        {"$-1", def},
        {"$1 ", def},
    };
    // The text is printed between quotes so that a failing row shows its leading and trailing
    // blanks.
    for (const auto &c : cases)
        EXPECT_EQ(profileInteger(c.text, def), c.want) << '"' << c.text << '"';
}

TEST(ProfileLookup, EntryRules)
{
    // The s suffix on one piece applies to the whole joined literal, so the zero byte in Bytes
    // stays inside the string. Without it the text would end there, and the [Options] and second
    // [setup] sections would be missing from the test.
    const std::string ini =
        "; Comment=1\n"
        "orphan=before any section\n"
        "[Setup]\n"
        "Height=298\n"
        "FontName=\n"
        "  Width \t=\t 435 \t\n"
        "Quoted=\"  spaced  \"\n"
        "Single='x'\n"
        "Mixed=\"x'\n"
        "Lone=\"\n"
        "Double=\"\"\"\"\n"
        "Height=999\n"
        "noequals\n"
        ";Hidden=x\n"
        "Eq=a=b\n"
        "Bytes= \x01\xff\xfe" "\0" "z\n"s
        "[Options]\n"
        "ClassPath=a b;c\n"
        "[setup]\n"
        "Later=in the second Setup\n";
    // The optional separates a key that is present but empty from one that is absent. Quotes come
    // off only as a matching pair: Mixed opens and closes with different marks and Lone has a
    // single mark, so both keep theirs. In Bytes the blank after the equals sign is trimmed, but
    // the control byte 0x01 next to it is kept.
    const struct { const char *section, *key; std::optional<std::string> want; } cases[] = {
        {"Setup", "Height", "298"},          // the first of two entries
        {"SETUP", "height", "298"},
        {"Setup", "FontName", ""},           // present and empty is not absent
        {"Setup", "Width", "435"},
        {"Setup", "Quoted", "  spaced  "},
        {"Setup", "Single", "x"},
        {"Setup", "Mixed", "\"x'"},
        {"Setup", "Lone", "\""},
        {"Setup", "Double", "\"\""},         // one pair only
        {"Setup", "Eq", "a=b"},
        {"Setup", "Bytes", "\x01\xff\xfe\0z"s},
        {"Setup", "noequals", std::nullopt},
        {"Setup", "Hidden", std::nullopt},
        {"Setup", ";Hidden", std::nullopt},
        {"Setup", "Later", std::nullopt},    // only the first Setup section counts
        {"Setup", "Top", std::nullopt},
        {"Setup", "orphan", std::nullopt},
        {"", "orphan", std::nullopt},
        {"Options", "ClassPath", "a b;c"},
        {"Options", "Height", std::nullopt},
        {"Nowhere", "Height", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileLookup(ini, c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST(ProfileLookup, LineEndsAndHeaders)
{
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        // The doubled line end puts an empty line between the sections, and the last entry has no
        // line end at all, so both conditions are tried with the three styles.
        const std::string ini = "[A]" + eol + "k=1" + eol + eol + "[B]" + eol + "k=2";
        EXPECT_EQ(profileLookup(ini, "A", "k"), "1") << "eol " << int(eol.back());
        EXPECT_EQ(profileLookup(ini, "B", "k"), "2") << "eol " << int(eol.back());
    }
    // The styles may be mixed within one text. After k=2 the line feed ends the line and the
    // carriage return then ends an empty one, so j=3 still belongs to section B.
    EXPECT_EQ(profileLookup("[A]\rk=1\r\n[B]\nk=2\n\rj=3", "B", "j"), "3");

    // Blanks around the brackets and just inside them do not count, and text after the last
    // closing bracket is ignored.
    const struct { const char *header; bool opens; } headers[] = {
        {"[S]", true},
        {"  [S]  ", true},
        {"[ S ]", true},
        {"[S] ; note", true},
        {"[S]junk]", false},        // the name runs to the last ']'
        {"[S", false},
        {"S]", false},
    };
    for (const auto &h : headers) {
        const std::string ini = h.header + "\nk=v\n"s;
        EXPECT_EQ(profileLookup(ini, "S", "k").has_value(), h.opens) << h.header;
    }
    // Shows the other half of the [S]junk] row above: the header does open a section, but its name
    // is S]junk.
    EXPECT_EQ(profileLookup("[S]junk]\nk=v\n", "S]junk", "k"), "v");
}

TEST(ProfileLookup, HugeAndOddInputs)
{
    // 10u << 20 is 10,485,760 characters, enough to expose a fixed buffer or a length limit on a
    // line.
    const std::string big(10u << 20, 'x');
    EXPECT_EQ(profileLookup("[S]\nk=" + big + "\nafter=1\n", "S", "k"), big);
    // The same value with no line end after it, so the end of the text has to close the last line.
    EXPECT_EQ(profileLookup("[S]\nk=" + big, "S", "k"), big);

    std::string many;
    // The wanted section is the last of 20,000, so the lookup must pass all the others. Asking for
    // K while the text holds k also checks that case is ignored here.
    for (int i = 0; i < 20000; ++i)
        many += "[Section" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    EXPECT_EQ(profileLookup(many, "section19999", "K"), "19999");
    EXPECT_EQ(profileLookup(many, "Section20000", "k"), std::nullopt);

    // A header that is never closed opens no section, however long the line is.
    EXPECT_EQ(profileLookup("[" + big, "S", "k"), std::nullopt);
    // Zero bytes are ordinary characters and empty names match nothing here: there is no header,
    // so there is no section to look in.
    EXPECT_EQ(profileLookup(std::string(1 << 20, '\0'), "", ""), std::nullopt);
    // Each carriage return ends a line of its own, which makes about a million empty lines.
    EXPECT_EQ(profileLookup(std::string(1 << 20, '\r'), "S", "k"), std::nullopt);
    // The first equals sign ends an empty key and the rest of the line is its value, so 1,048,576
    // signs give a value of 1,048,575. An empty key can therefore be found once its section
    // exists.
    EXPECT_EQ(profileLookup("[S]\n" + std::string(1 << 20, '='), "S", ""), std::string((1 << 20) - 1, '='));
}

TEST(ProfileWrite, TextChanges)
{
    // An existing line is kept up to and including its equals sign and replaced after it, so "
    // Height = 1  " becomes "  Height =640". An added line ends in a line feed whatever the text
    // around it uses. A last line without an end gets one first, or the new entry would run into
    // it. A value that already has outer quotes gets a second pair, since reading takes one pair
    // off.
    const struct { std::string before; const char *section, *key; std::string value, after; } cases[] = {
        {"", "Setup", "Height", "298", "[Setup]\nHeight=298\n"},
        // In place: the key's spelling, the line end and every other line stay.
        {"[Setup]\r\nHeight=1\r\n; note\r\nWidth=2\r\n", "setup", "WIDTH", "640",
         "[Setup]\r\nHeight=1\r\n; note\r\nWidth=640\r\n"},
        {"[S]\n  Height = 1  \nx=y", "S", "Height", "640", "[S]\n  Height =640\nx=y"},
        {"[S]\nk=old", "S", "k", "", "[S]\nk="},
        // A new key follows the section's last entry, not its trailing blank or comment lines.
        {"[Setup]\nHeight=1\n\n; Options below\n[Options]\nA=1\n", "Setup", "Width", "2",
         "[Setup]\nHeight=1\nWidth=2\n\n; Options below\n[Options]\nA=1\n"},
        {"[Setup]\n[Options]\n", "Setup", "Width", "2", "[Setup]\nWidth=2\n[Options]\n"},
        {"[Setup]\nHeight=1", "Setup", "Width", "2", "[Setup]\nHeight=1\nWidth=2\n"},
        {"[Setup]", "Setup", "Width", "2", "[Setup]\nWidth=2\n"},
        {"[S]\nk=1\n[T]\n[s]\n", "S", "j", "2", "[S]\nk=1\nj=2\n[T]\n[s]\n"},
        // A new section goes at the end.
        {"[Setup]\nHeight=1\n", "Options", "A", "1", "[Setup]\nHeight=1\n\n[Options]\nA=1\n"},
        {"; c", "Options", "A", "1", "; c\n\n[Options]\nA=1\n"},
        {"[S]\rk=1\r", "Options", "A", "1", "[S]\rk=1\r\n[Options]\nA=1\n"},
        // A line end in a value cannot add lines or keys: the value ends there.
        {"", "S", "k", "a\nb=c\n[X]\nd=e", "[S]\nk=a\n"},
        {"[S]\nk=1\n", "S", "k", "evil\r[Setup]\rHeight=1", "[S]\nk=evil\n"},
        // Values that reading would change go inside one pair of quotes.
        {"", "S", "k", "  a  ", "[S]\nk=\"  a  \"\n"},
        {"", "S", "k", "\"q\"", "[S]\nk=\"\"q\"\"\n"},
        {"", "S", "k", "'", "[S]\nk='\n"},
        {"", "S", "k", "a b", "[S]\nk=a b\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileWithValue(c.before, c.section, c.key, c.value), c.after) << c.before << " + " << c.key;
}

TEST(ProfileWrite, AwkwardValuesReadBackAndDisturbNothing)
{
    // The changed key sits between an entry before it and two sections after it, so a value that
    // spilled out of its line would show up in one of the lookups below.
    const std::string base = "; keep\n[Setup]\nHeight=1\nName=x\n[Options]\nPath=/a b\n[Other]\nk=v\n";
    // These are values that look like INI syntax, would be trimmed or unquoted on reading, or hold
    // bytes that are not text. None holds a line end, because a value is cut there and could not
    // read back equal.
    const std::string values[] = {
        "", " ", "\t", "a b", " lead", "trail ", "\"", "\"\"", "'x'", "\"x'", "=", "[x]", ";x",
        "\0\xff"s, std::string(5000, 'v'), "C:\\java\\bin\\", "$(id);rm -rf /",
    };
    for (const std::string &v : values) {
        const std::string out = profileWithValue(base, "Setup", "Name", v);
        EXPECT_EQ(profileLookup(out, "Setup", "Name"), v) << v;
        EXPECT_EQ(profileLookup(out, "Setup", "Height"), "1") << v;
        EXPECT_EQ(profileLookup(out, "Options", "Path"), "/a b") << v;
        EXPECT_EQ(profileLookup(out, "Other", "k"), "v") << v;
        // Writing the same value again must give the same text; otherwise quotes could pile up
        // with repeated saves.
        EXPECT_EQ(profileWithValue(out, "Setup", "Name", v), out) << v;
    }
}

TEST(ProfileWrite, RefusesNamesThatCouldNotBeFoundAgain)
{
    // Written out, these names would be read as something else: a line end splits the line, outer
    // blanks are trimmed away, an equals sign ends the key early, and a leading semicolon or
    // bracket turns the entry into a comment or a header.
    const struct { const char *section, *key; } bad[] = {
        {"a\nb", "k"}, {"S", "k\r"}, {" S", "k"}, {"S ", "k"}, {"S", " k"}, {"S", "k\t"},
        {"S", "a=b"}, {"S", ";k"}, {"S", "[k]"},
    };
    for (const auto &b : bad)
        EXPECT_THROW(profileWithValue("", b.section, b.key, "v"), std::invalid_argument) << b.section << "/" << b.key;
}

// Gives each file test an empty directory of its own and the path of an INI file in it that does
// not exist yet. Tests that count directory entries rely on nothing else being there.
class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Clearing the
        // directory first removes what an interrupted run with the same id may have left.
        dir = fs::temp_directory_path() / ("kestova-profile-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "TOLVANE.INI").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream is a temporary, so it is closed and its bytes are written out by the end of the
    // statement, before a test reads the file.
    static void put(const std::string &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir;
    std::string path;
};

TEST_F(ProfileFileTest, FirstSaveWritesSetupThenOptions)
{
    // Making the object creates no file, and reading without one gives the caller's defaults.
    ProfileFile ini(path);
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("Setup", "FontName", "System"), "System");
    EXPECT_EQ(ini.readInteger("Setup", "Height", 298), 298);

    // The order of these calls decides the order of the lines, because a new key goes after the
    // last entry of its section and a new section goes to the end.
    ini.writeInteger("Setup", "Height", 300);
    ini.writeInteger("Setup", "Width", 500);
    ini.writeInteger("Setup", "Left", -5);
    ini.writeInteger("Setup", "Top", INT_MIN);
    ini.writeString("Setup", "FontName", "DejaVu Sans Mono");
    ini.writeInteger("Setup", "FontSize", 10);
    ini.writeString("Setup", "LastFileName", "/home/u/My Java/Hello.java");
    ini.writeString("Options", "CompilerPath", "/usr/lib/jvm/java-17/bin");
    ini.writeString("Options", "DirectoryPath", "");
    ini.writeString("Options", "ClassPath", ".:lib/x.jar");
    ini.writeString("Options", "Browser", "firefox");
    ini.writeString("Options", "Interpreter", "java -cp .");
    ini.writeString("Options", "CompilerOptions", "g deprecation");

    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(slurp(path),
              "[Setup]\nHeight=300\nWidth=500\nLeft=-5\nTop=-2147483648\nFontName=DejaVu Sans Mono\n"
              "FontSize=10\nLastFileName=/home/u/My Java/Hello.java\n\n"
              "[Options]\nCompilerPath=/usr/lib/jvm/java-17/bin\nDirectoryPath=\nClassPath=.:lib/x.jar\n"
              "Browser=firefox\nInterpreter=java -cp .\nCompilerOptions=g deprecation\n");
    EXPECT_EQ(ini.readInteger("Setup", "Left", 195), -5);
    EXPECT_EQ(ini.readInteger("Setup", "Top", 110), INT_MIN);
    EXPECT_EQ(ini.readString("Setup", "LastFileName", ""), "/home/u/My Java/Hello.java");
    // The key is present with an empty value, so the text read gives the empty value and not the
    // default. Read as an integer, the same entry gives the default, since an empty text is not a
    // number.
    EXPECT_EQ(ini.readString("Options", "DirectoryPath", "unset"), "");
    EXPECT_EQ(ini.readInteger("Options", "DirectoryPath", 7), 7);

    // A second save in the same order changes values in place and adds nothing.
    const std::string first = slurp(path);
    // 300 and 301 have the same number of digits, so an equal file size means the value was
    // replaced and no line was added.
    ini.writeInteger("Setup", "Height", 301);
    EXPECT_EQ(slurp(path).size(), first.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary file left";
}

// Replacing the file waits for the disk, so a save that would write the same
// bytes again leaves the file alone: the same file, never replaced.
TEST_F(ProfileFileTest, UnchangedEntriesLeaveTheFileAlone)
{
    put(path, "[Setup]\nHeight=300\n; by hand\n[Options]\nBrowser=firefox\n");
    // A replacement that is built beside the old file and then moved over it has another inode
    // number, because both files exist at the same moment. The number thus tells a replaced file
    // from an untouched one even when the content is equal.
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    ProfileFile ini(path);
    const ProfileEntry same[] = {{"Setup", "Height", "300"}, {"Options", "Browser", "firefox"}};
    ini.write(same);
    EXPECT_EQ(inode(), before);
    // One differing entry among equal ones is enough to have the file replaced.
    const ProfileEntry changed[] = {{"Setup", "Height", "300"}, {"Options", "Browser", "lynx"}};
    ini.write(changed);
    EXPECT_NE(inode(), before);
    EXPECT_EQ(slurp(path), "[Setup]\nHeight=300\n; by hand\n[Options]\nBrowser=lynx\n");
}

TEST_F(ProfileFileTest, EveryReadSeesTheFileAsItIsNow)
{
    // One object is used throughout while the file changes under it, so a copy of the text kept
    // from an earlier read would fail here.
    ProfileFile ini(path);
    put(path, "[Setup]\r\nFontSize=0x0C\r\n");
    EXPECT_EQ(ini.readInteger("Setup", "FontSize", 10), 12);
    put(path, "[Setup]\r\nFontSize=14pt\r\n");
    EXPECT_EQ(ini.readInteger("Setup", "FontSize", 10), 10);
    const std::string longValue(4000, 'p');
    put(path, "[Options]\nClassPath=" + longValue + "\n");
    EXPECT_EQ(ini.readString("Options", "ClassPath", ""), longValue);
    fs::remove(path);
    EXPECT_EQ(ini.readString("Options", "ClassPath", "gone"), "gone");
}

TEST_F(ProfileFileTest, WriteLeavesOtherLinesByteForByte)
{
    // Mixes line ends, a section the program does not write, blanks around a value and bytes that
    // are not valid UTF-8. The stray line is not an entry, so Interpreter is expected before it,
    // right after Browser.
    const std::string before = "; by hand\r\n[Tools]\r\nEditor = vi \r\n\r\n[Setup]\r\nHeight=1\r\nWidth=2\r\n"
                               "[Options]\nBrowser=x\n\xff\xfe stray bytes\n";
    put(path, before);
    ProfileFile ini(path);
    ini.writeInteger("Setup", "Width", 640);
    ini.writeString("Setup", "LastFileName", "a.java");
    ini.writeString("Options", "Interpreter", "java");
    EXPECT_EQ(slurp(path), "; by hand\r\n[Tools]\r\nEditor = vi \r\n\r\n[Setup]\r\nHeight=1\r\nWidth=640\r\n"
                           "LastFileName=a.java\n[Options]\nBrowser=x\nInterpreter=java\n\xff\xfe stray bytes\n");
}

TEST_F(ProfileFileTest, OnlyARegularFileCounts)
{
    // Puts a directory where the file should be: it counts as absent for reading, and a write has
    // to fail without removing it.
    fs::create_directories(path);
    ProfileFile asDir(path);
    EXPECT_FALSE(asDir.exists());
    EXPECT_EQ(asDir.readString("Setup", "FontName", "System"), "System");
    try {
        asDir.writeString("Setup", "FontName", "x");
        ADD_FAILURE() << "writing over a directory succeeded";
    } catch (const KvError &e) {
        EXPECT_STREQ(e.what(), "Unable to write to TOLVANE.INI");
    }
    EXPECT_TRUE(fs::is_directory(path));

    const std::string real = (dir / "real.ini").string();
    put(real, "[S]\nk=v\n");
    // A write through a symbolic link has to reach the file it points to. Replacing the link
    // itself would leave real.ini with its old value and cut the two apart.
    fs::create_symlink(real, dir / "link.ini");
    ProfileFile linked((dir / "link.ini").string());
    EXPECT_TRUE(linked.exists());
    linked.writeString("S", "k", "w");
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(slurp(real), "[S]\nk=w\n");
}

TEST_F(ProfileFileTest, MakesItsDirectory)
{
    // Two levels of the path are missing, so creating just the immediate parent would not be
    // enough.
    const std::string nested = (dir / "config" / "deeper" / "TOLVANE.INI").string();
    ProfileFile ini(nested);
    ini.writeString("Options", "Browser", "firefox");
    EXPECT_EQ(slurp(nested), "[Options]\nBrowser=firefox\n");
}

TEST_F(ProfileFileTest, FailedWriteThrowsAndKeepsTheOldFile)
{
    // The parent is a regular file: the message names the shown name, not the path.
    put((dir / "plain").string(), "x");
    try {
        ProfileFile((dir / "plain" / "TOLVANE.INI").string()).writeString("Setup", "Height", "1");
        ADD_FAILURE() << "no error";
    } catch (const KvError &e) {
        EXPECT_STREQ(e.what(), "Unable to write to TOLVANE.INI");
    }

    // Runs a write in a child process, so limits and identities stay there:
    // 0 when it threw the message, 1 for another message, 2 for no error.
    const auto writeInChild = [&](const std::function<void()> &setup) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Runs in the child only, so the limit or user id it sets does not affect the tests
            // that follow.
            setup();
            try {
                ProfileFile(path).writeString("Setup", "LastFileName", "/home/u/Hello.java");
            } catch (const KvError &e) {
                _exit(std::string(e.what()) == "Unable to write to TOLVANE.INI" ? 0 : 1);
            }
            // _exit ends the child without exit handlers or flushing output buffers copied from
            // the parent. A plain return would let the child carry on with the remaining tests.
            _exit(2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string old = "[Setup]\nHeight=1\n";
    put(path, old);

    // A write that fails part way: a file-size limit.
    EXPECT_EQ(writeInChild([] {
        // By default this signal ends the process. Once it is ignored, the write past the limit
        // returns an error that the code under test can report.
        signal(SIGXFSZ, SIG_IGN);
        // Eight bytes hold no more than the "[Setup]" line and its line end, so the new text
        // cannot be written in full.
        rlimit lim{8, 8};
        setrlimit(RLIMIT_FSIZE, &lim);
    }), 0);
    EXPECT_EQ(slurp(path), old);

    // A file that exists but cannot be read is not replaced by one holding a
    // single key, even where the directory would allow it (root reads
    // anything, so the child drops to nobody first).
    fs::permissions(dir, fs::perms::all);
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(writeInChild([] {
        // The group goes first, because after giving up root the process may no longer change it.
        // Exit code 250 keeps a failed drop apart from the codes 0 to 2.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(250);
    }), 0);
    // Gives the owner access again so that the check below can read the file when the tests do not
    // run as root.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(slurp(path), old);
    // The two entries are the regular file named plain and the INI file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2) << "no temporary file left";
}

TEST_F(ProfileFileTest, AFailureHalfWayLeavesTheOldFileWhole)
{
    const std::string old = "[Setup]\r\nHeight=1\r\n";
    put(path, old);
    ProfileFile ini(path);
    // The first entry is valid and comes before the refused one, so writing entry by entry would
    // leave Height=2 on disk. The whole list has to be applied to the text before the file is
    // touched.
    const ProfileEntry entries[] = {{"Setup", "Height", "2"}, {"Setup", "bad=key", "x"}, {"Setup", "Width", "3"}};
    EXPECT_THROW(ini.write(entries), std::invalid_argument);
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1); // no temporary left
}

TEST_F(ProfileFileTest, SettingsTableReadsDefaultsAndWritesInItsOrder)
{
    ProfileFile ini(path);
    SettingValues values = readSettings(ini); // no file: every default
    EXPECT_EQ(values.integer(Setting::Height), 298);
    EXPECT_EQ(values.integer(Setting::FontSize), 10);
    EXPECT_EQ(values.text(Setting::FontName), "System");
    EXPECT_EQ(values.text(Setting::LastFileName), "");

    // Only two values change, yet the file below lists the whole table: settings left at their
    // defaults are written too. The padded class path gets quotes so that its blanks survive the
    // next read.
    values.set(Setting::Left, -5);
    values.set(Setting::ClassPath, std::string(" padded "));
    writeSettings(ini, values);
    EXPECT_EQ(slurp(path), "[Setup]\nHeight=298\nWidth=435\nLeft=-5\nTop=110\nFontName=System\nFontSize=10\n"
                           "LastFileName=\n\n[Options]\nCompilerPath=\nDirectoryPath=\nClassPath=\" padded \"\n"
                           "Browser=\nInterpreter=\nCompilerOptions=\n\n"
                           "[Editor]\nHighlighting=1\nLineNumbers=1\nTabWidth=4\nIndentWithTabs=0\nReopenFiles=1\n"
                           "VerdictBox=1\nMaxRunOutputMB=256\nSaveBeforeCompile=1\nResidentCompiler=1\nCheckWhileTyping=1\n\n[Build]\nMoreSwitches=\n\n[Session]\nFiles=\n\n[Recent]\nFiles=\n\n"
                           "[Tests]\nTimeLimit=5\nExactCompare=0\nJUnitJar=\n");

    // Read back in one go, with the integer rules, case-blind names and
    // defaults for what a hand-edited file lacks or garbles.
    put(path, "[setup]\nheight=0x190\nFontSize=big\n[Options]\nClassPath=\" padded \"\n[Other]\nTop=1\n");
    // 0x190 is 400 by the hexadecimal rule, and "big" is not a number, so FontSize falls back to
    // 10. Top stands under [Other], where the table does not look, so it keeps its default of 110.
    const SettingValues read = readSettings(ini);
    EXPECT_EQ(read.integer(Setting::Height), 400);
    EXPECT_EQ(read.integer(Setting::FontSize), 10);
    EXPECT_EQ(read.integer(Setting::Top), 110);
    EXPECT_EQ(read.text(Setting::ClassPath), " padded ");
    EXPECT_EQ(read.text(Setting::FontName), "System");
}

TEST(ProfilePath, ConfigurationDirectory)
{
    // Copies the text, because the pointer from getenv may not outlive a later setenv. An unset
    // variable stays distinct from an empty one, so it can be restored as unset.
    const auto saved = [](const char *name) {
        const char *v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto setOrUnset = [](const char *name, const std::optional<std::string> &v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    // The environment belongs to the whole process, so both variables are put back after the loop.
    // The loop uses EXPECT and not ASSERT, so a failed row does not skip that.
    const auto xdg = saved("XDG_CONFIG_HOME"), home = saved("HOME");

    // XDG_CONFIG_HOME counts only when it holds an absolute path. Unset, empty or relative, it
    // gives way to .config under HOME, and a trailing slash does not lead to a doubled one.
    const struct { std::optional<std::string> xdg, home; const char *want; } cases[] = {
        {"/x/conf", "/h", "/x/conf/TOLVANE.INI"},
        {"/x/conf/", "/h", "/x/conf/TOLVANE.INI"},
        {"", "/h", "/h/.config/TOLVANE.INI"},
        {std::nullopt, "/h", "/h/.config/TOLVANE.INI"},
        {"relative/conf", "/h", "/h/.config/TOLVANE.INI"},
    };
    for (const auto &c : cases) {
        setOrUnset("XDG_CONFIG_HOME", c.xdg);
        setOrUnset("HOME", c.home);
        EXPECT_EQ(settingsFilePath(), c.want) << c.xdg.value_or("(unset)");
    }
    setOrUnset("XDG_CONFIG_HOME", xdg);
    setOrUnset("HOME", home);
}
