/*
 * Checks that languageForFileName goes by the last extension of the path's last component,
 * ignoring letter case, and gives None for the rest.
 */
#include "colouring/language.h"

#include <gtest/gtest.h>

using namespace kestova;

TEST(Language, ChosenByTheFileNamesExtension)
{
    // "Hello.java.bak" and "Hello.javax" would fail if ".java" were searched for anywhere in the
    // name.
    const struct { const char *name; Language language; } cases[] = {
        {"Hello.java", Language::Java},
        {"/home/a/src/Old.JAV", Language::Java},
        {"index.html", Language::Html},
        {"page.HtM", Language::Html},
        {"notes.txt", Language::None},
        {"NONAME1", Language::None},
        {"Hello.java.bak", Language::None},
        {"Hello.javax", Language::None},
        {"/tmp/site.html/README", Language::None}, // a directory's extension is not the file's
        {".java", Language::None},                 // a hidden file without extension
        {"", Language::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(languageForFileName(c.name), c.language) << c.name;
}
