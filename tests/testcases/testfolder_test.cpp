/*
 * Checks how the folder of test cases beside a source is named, listed and read. For the tests
 * that need a disk, the Folder fixture makes a fresh temporary directory and removes it
 * afterwards, and write() lays out the files. readTestFolder then lists the cases with their
 * paths, and puts what is wrong on the folder or on the single case instead of throwing.
 * readCaseFile reads one file and throws a KvError when it refuses.
 */
#include "testcases/testfolder.h"

#include "base/errors.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

class Folder : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override
    {
        char name[] = "/tmp/testfolder_XXXXXX";
        root = ::mkdtemp(name);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string write(const std::string &name, const std::string &bytes = {})
    {
        const fs::path p = root / name;
        // The parents are made on the way, so writing "T.tests/1.in" also creates the case folder.
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement: the bytes are in the file
        // before the path is returned. Binary mode keeps them as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

TEST(TestFolderNames, FolderBesideTheSource)
{
    EXPECT_EQ(testFolderOf("/work/Hello.java"), "/work/Hello.tests");
    // Only the last extension is replaced, and a dot in a directory's name is left alone.
    EXPECT_EQ(testFolderOf("/my.dir/Hello.old.java"), "/my.dir/Hello.old.tests");
    EXPECT_EQ(testFolderOf("Hello.java"), "Hello.tests");
}

TEST(TestFolderNames, NaturalOrder)
{
    // Runs of digits compare by their value, at any length: the twenty nines do not fit in 64
    // bits. Equal values with a different number of zeros still need an order, so "01" goes before
    // "1" and not the other way round. The last row wants bytes above 127 after the letters, as
    // unsigned bytes compare.
    const struct {
        const char *a, *b;
        bool less;
    } rows[] = {
        {"2", "10", true},    {"10", "2", false}, {"1", "1", false},    {"a2", "a10", true},
        {"a10b", "a10c", true}, {"test9", "test10", true}, {"007", "8", true}, {"01", "1", true},
        {"1", "01", false},   {"1", "a", true},    {"a", "b", true},      {"a", "a1", true},
        {"99999999999999999999", "100000000000000000000", true}, {"\xC3\xA9", "z", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(naturalLess(r.a, r.b), r.less) << r.a << " < " << r.b;
}

TEST_F(Folder, NextCaseNameOverwritesNothing)
{
    // The list of cases is made by hand with names only, while the path leads to a folder that
    // does not exist until the write calls below.
    const auto next = [&](std::initializer_list<const char *> names) {
        TestFolder folder;
        folder.path = (root / "T.tests").string();
        for (const char *n : names)
            folder.cases.push_back({n, {}, {}, {}});
        return nextCaseName(folder);
    };
    EXPECT_EQ(next({}), "1");
    // One more than the highest number, not the first gap: 3 is free here, yet 11 is given. Names
    // that are not wholly a number, such as a3, do not count, and 007 counts as 7.
    EXPECT_EQ(next({"1", "2", "10"}), "11");
    EXPECT_EQ(next({"sample", "a3"}), "1");
    EXPECT_EQ(next({"007", "sample"}), "8");
    // An expected output without its input is no case, but its name is taken.
    write("T.tests/11.out", "left alone");
    write("T.tests/12.ans", "left alone");
    // The highest case would give 11, but 11.out and 12.ans are on the disk, so the name moves on
    // to 13. A new case with either name would pick up a file that is not its own.
    EXPECT_EQ(next({"1", "2", "10"}), "13");
}

TEST_F(Folder, ReadsPairsInNaturalOrder)
{
    write("T.tests/10.in", "ten");
    write("T.tests/10.out", "10");
    write("T.tests/2.in", "two");
    write("T.tests/2.ans", "2");
    write("T.tests/1.in", "one");
    write("T.tests/1.out", "1");
    write("T.tests/1.ans", "ignored: .out goes first");
    write("T.tests/only.in", "no expected output");
    write("T.tests/lonely.out", "no input: no case");
    write("T.tests/notes.txt", "not a case");
    write("T.tests/.in", "no name");
    const TestFolder folder = readTestFolder((root / "T.tests").string());
    EXPECT_TRUE(folder.exists);
    EXPECT_EQ(folder.problem, "");
    std::vector<std::string> names, expected;
    for (const TestCase &c : folder.cases) {
        names.push_back(c.name);
        // A dash stands for a case without an expected output, so that it shows in the comparison
        // below.
        expected.push_back(c.expectedPath.empty() ? "-" : fs::path(c.expectedPath).filename().string());
        EXPECT_EQ(c.problem, "") << c.name;
        EXPECT_EQ(c.inputPath, (root / "T.tests" / (c.name + ".in")).string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10", "only"}));
    EXPECT_EQ(expected, (std::vector<std::string>{"1.out", "2.ans", "10.out", "-"}));
    // Third place is 10, since the numbers are ordered by value; in plain text order it would come
    // before 2.
    EXPECT_EQ(readCaseFile(folder.cases[2].inputPath), "ten");
}

TEST_F(Folder, MissingFolderHasNoCases)
{
    const TestFolder folder = readTestFolder((root / "Absent.tests").string());
    // A folder not made yet is no problem, only an absence: exists is false and problem stays
    // empty. The next test has the other case, something of that name that cannot be used.
    EXPECT_FALSE(folder.exists);
    EXPECT_EQ(folder.problem, "");
    EXPECT_TRUE(folder.cases.empty());
}

TEST_F(Folder, AFileInPlaceOfTheFolderIsSaid)
{
    write("T.tests", "a file");
    const TestFolder folder = readTestFolder((root / "T.tests").string());
    EXPECT_TRUE(folder.exists);
    EXPECT_EQ(folder.problem, "T.tests is a file, not a folder.");
    EXPECT_TRUE(folder.cases.empty());
}

// Read as a user whom the folder shuts out: root reads every folder, so
// as root the reading is done in a child that has become nobody.
TEST_F(Folder, AnUnreadableFolderIsSaid)
{
    fs::create_directory(root / "T.tests");
    // mkdtemp lets only the owner in. Others need the execute bit here to pass through to T.tests,
    // so that the refusal comes from that folder and not from its parent.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(root / "T.tests", fs::perms::none);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        // A child's memory is its own copy, so the sentence goes back through the pipe. Leaving
        // with _exit skips the exit handlers and buffers inherited from the test program.
        const std::string problem = readTestFolder((root / "T.tests").string()).problem;
        ::_exit(::write(report[1], problem.data(), problem.size()) == static_cast<ssize_t>(problem.size()) ? 0 : 1);
    }
    ::close(report[1]);
    // With the parent's own write end closed, a child that ends without writing gives an end of
    // file here instead of a read that waits forever.
    char text[200];
    const ssize_t got = ::read(report[0], text, sizeof text);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Given back before the checks, since TearDown has to list the folder to remove it.
    fs::permissions(root / "T.tests", fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
              "Cannot read T.tests: Permission denied.");
}

// Bad entries get a sentence on their row, found without reading them: a
// FIFO without a writer would hang a read, a huge file fill memory.
TEST_F(Folder, BadEntriesAreSaidNotRead)
{
    write("T.tests/1.in", "fine");
    fs::create_directories(root / "T.tests/dir.in");
    ASSERT_EQ(::mkfifo((root / "T.tests/fifo.in").c_str(), 0600), 0);
    const std::string big = write("T.tests/huge.in");
    fs::resize_file(big, std::uintmax_t(1) << 30); // sparse: no disk is used
    write("T.tests/2.in", "fine");
    fs::create_directories(root / "T.tests/2.out");
    // Exactly at the limit, which is still allowed: only a larger file is refused.
    write("T.tests/edge.in", std::string(caseFileLimit, 'x'));

    const TestFolder folder = readTestFolder((root / "T.tests").string());
    std::map<std::string, std::string> problems;
    for (const TestCase &c : folder.cases)
        problems[c.name] = c.problem;
    // A case also carries the trouble of its expected output, as 2 does although its input is
    // fine.
    EXPECT_EQ(problems, (std::map<std::string, std::string>{
                            {"1", ""},
                            {"2", "2.out: It is a directory, not a regular file."},
                            {"dir", "dir.in: It is a directory, not a regular file."},
                            {"edge", ""},
                            {"fifo", "fifo.in: It is a named pipe (FIFO), not a regular file."},
                            {"huge", "huge.in is larger than 16 MB."},
                        }));
    // Reading a file directly must refuse it with the same sentence as the listing, without
    // relying on the listing having been made first.
    for (const char *name : {"fifo.in", "huge.in", "dir.in"}) {
        try {
            readCaseFile((root / "T.tests" / name).string());
            ADD_FAILURE() << name << " was read";
        } catch (const KvError &e) {
            // The name up to its dot is the key: "fifo.in" has the dot at 4 and gives "fifo".
            EXPECT_EQ(e.what(), problems[std::string(name, std::string_view(name).find('.'))]);
        }
    }
    EXPECT_EQ(readCaseFile((root / "T.tests/edge.in").string()).size(), caseFileLimit);
}

} // namespace
