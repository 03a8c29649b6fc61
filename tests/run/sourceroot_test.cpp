/*
 * Checks how a Java file's path and package line give its source root, whether a path lies under a
 * root, and which Java files a walk of a root returns. The first two groups are tables of plain
 * strings, whose paths need not exist. The walk is tested on real files in a temporary directory
 * made afresh for each test. The fixture's helper returns the path of each file it writes, so the
 * expected lists hold full paths that can be compared directly with what the walk found.
 */
#include "run/sourceroot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace kestova;

namespace {

TEST(SourceRoot, FromNameAndText)
{
    const std::string here = fs::current_path().native();
    const struct {
        std::string file, text, root, fromRoot;
        // False when the folders do not end in the package's parts, letter for letter: a.b needs a
        // path ending in a/b, so /p/a/x/b falls back to /p/a/x/b itself. A package line inside a
        // comment counts as none, which is why the last row matches.
        bool matches;
    } cases[] = {
        {"/p/shop/Main.java", "package shop;\nclass Main {}", "/p", "shop/Main.java", true},
        {"/p/a/b/Cart.java", "package a.b;", "/p", "a/b/Cart.java", true},
        {"/p/Main.java", "class Main {}", "/p", "Main.java", true},
        {"/Main.java", "", "/", "Main.java", true},
        {"/p/./shop/../shop/Main.java", "package shop;", "/p", "shop/Main.java", true},
        // Blanks, comments and a byte order mark before the package line.
        {"/my dir/the shop/shop/Main.java", "\xEF\xBB\xBF/* a\n * b */\n// c\npackage  shop ;", "/my dir/the shop",
         "shop/Main.java", true},
        // Folder names that are not UTF-8 are kept as the bytes they are,
        // and a Latin-1 package matches a folder of the same bytes.
        {"/caf\xE9/shop/Main.java", "package shop;", "/caf\xE9", "shop/Main.java", true},
        {"/p/caf\xE9/Main.java", "package caf\xE9;", "/p", "caf\xE9/Main.java", true},
        {"Main.java", "", here, "Main.java", true},
        // Not matching: the file's own folder.
        {"/p/x/Main.java", "package a.b;", "/p/x", "Main.java", false},
        {"/p/a/x/b/Main.java", "package a.b;", "/p/a/x/b", "Main.java", false},
        {"/p/Shop/Main.java", "package shop;", "/p/Shop", "Main.java", false},
        {"/shop/Main.java", "package x.shop;", "/shop", "Main.java", false},
        {"/p/shop/Main.java", "// package shop;\nclass Main {}", "/p/shop", "Main.java", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const SourceRoot root = sourceRootOf(c.file, c.text);
        EXPECT_EQ(root.root, c.root);
        EXPECT_EQ(root.fromRoot, c.fromRoot);
        if (c.matches) {
            EXPECT_EQ(root.note, "");
        } else {
            EXPECT_NE(root.note.find(c.file), std::string::npos) << root.note;
            // The package comes from the result, as the table holds none: this ties the note's
            // wording to the field.
            EXPECT_NE(root.note.find(" " + root.package + " does not match"), std::string::npos) << root.note;
            EXPECT_NE(root.note.find(c.root + " is taken as the source root."), std::string::npos) << root.note;
        }
    }
}

TEST(SourceRoot, FilesUnderIt)
{
    const std::string here = fs::current_path().native();
    const struct {
        std::string file, root;
        // Whole path parts count, not leading characters: /pq is not under /p, /p/../q is resolved
        // to /q first, and a root is not under itself.
        bool under;
    } cases[] = {
        {"/p/A.java", "/p", true},       {"/p/shop/x/A.txt", "/p", true}, {"/p/../q/A.java", "/p", false},
        {"/pq/A.java", "/p", false},     {"/p", "/p", false},             {"/A.java", "/", true},
        {"Main.java", here, true},       {"/p/A.java", "/p/", true},      {"/my dir/A.java", "/my dir", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isUnderRoot(c.file, c.root), c.under) << c.file << " in " << c.root;
}

class JavaFilesTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and dir
        // is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "kestova-root-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = fs::path(pattern);
    }
    // remove_all deletes symbolic links without following them, so links made by a test go with
    // the tree.
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const fs::path &relative)
    {
        fs::create_directories((dir / relative).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(dir / relative) << "class X {}\n";
        return (dir / relative).native();
    }

    fs::path dir;
};

TEST_F(JavaFilesTree, SortedWithoutHiddenAndOutput)
{
    // The order goes by path parts, capitals first: folder a comes before a.java. Comparing whole
    // strings would swap these two, since '.' sorts before '/'.
    const std::vector<std::string> expected = {
        file("B.java"), file("a/A.java"), file("a.java"), file("b/c/D.java"), file("my dir/E \xE9.java"),
    };
    for (const char *left : {".hidden/H.java", "a/.H.java", "out/a/O.java", "a/Notes.txt", "a/A.JAVA", "a/.java",
                             "x.java/Inside.txt"})
        file(left);
    // Following this link would list a/A.java a second time as link/A.java.
    fs::create_directory_symlink(dir / "a", dir / "link");
    fs::create_symlink(dir / "nowhere.java", dir / "dangling.java");

    // The output directory is given with a trailing slash and must still be recognised as the
    // folder out.
    JavaFiles found = javaFilesUnder(dir.native(), (dir / "out/").native());
    EXPECT_EQ(found.files, expected);
    EXPECT_FALSE(found.more);
    EXPECT_EQ(javaFilesUnder(dir.native(), "out").files, expected); // from the root
    // Without an output directory its files count.
    found = javaFilesUnder(dir.native(), "");
    EXPECT_NE(std::find(found.files.begin(), found.files.end(), (dir / "out/a/O.java").native()), found.files.end());
}

TEST_F(JavaFilesTree, AtMostTheLimit)
{
    std::vector<std::string> names;
    // The <= writes one file more than the limit, the least that must set more.
    for (std::size_t i = 0; i <= maxJavaFiles; ++i) {
        char name[32];
        // Files go round sixteen folders, so the order of creation is not the path order: file 16
        // lands in p00, ahead of file 1 in p01. The zero padding makes text order agree with
        // number order.
        std::snprintf(name, sizeof name, "p%02zu/C%05zu.java", i % 16, i);
        names.push_back(file(name));
    }
    std::sort(names.begin(), names.end());
    const JavaFiles found = javaFilesUnder(dir.native(), "");
    EXPECT_TRUE(found.more);
    // The file left out must be the last by path, not the last written: with a limit of 10,000
    // that is p15/C09999.java, while C10000.java sits in p00 and is kept.
    names.pop_back();
    EXPECT_EQ(found.files, names);
    EXPECT_EQ(moreJavaFilesText("/p"), "More than 10,000 Java files under /p: only the first 10,000 are compiled.");
}

// A folder that is no program's, as a home is, ends the walk early: what was
// found by then is kept, in order.
TEST_F(JavaFilesTree, AtMostTheEntriesGiven)
{
    const std::string first = file("a/A.java");
    file("a/notes.txt");
    file("b/B.java");
    // The root's two folders and a's two files: b is not read.
    const JavaFiles found = javaFilesUnder(dir.native(), "", 4);
    EXPECT_EQ(found.files, std::vector<std::string>{first});
    EXPECT_TRUE(found.walkCut);
    // The tree has exactly five entries, folders and notes.txt included, so a limit that is just
    // reached is not a cut.
    const JavaFiles whole = javaFilesUnder(dir.native(), "", 5);
    EXPECT_EQ(whole.files.size(), 2u);
    EXPECT_FALSE(whole.walkCut);
}

} // namespace
