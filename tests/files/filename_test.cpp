#include "files/filename.h"

#include <gtest/gtest.h>

using namespace kestova;

// UTF-8 reads as what it says; every byte of anything else stands for
// itself, and every name comes back as the bytes it was.
TEST(FileName, TextTurnsBackIntoTheSameBytes)
{
    const struct { std::string bytes; std::u16string text; } cases[] = {
        {"Hello.java", u"Hello.java"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600"},
        {"caf\xE9.java", u"caf\xDCE9.java"},                            // Latin-1
        {"\xC3", u"\xDCC3"},                                             // cut sequence
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                                   // overlong
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                         // a surrogate's own encoding
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},               // past U+10FFFF
        {"\xEF\xBF\xBD", u"\uFFFD"},                                     // a real U+FFFD stays one
        {"\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},                         // what U+DCE9 would encode as
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fileNameText(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(fileNameBytes(fileNameText(c.bytes)), c.bytes) << c.bytes;
    }
    std::string every;
    for (int i = 1; i < 256; ++i)
        every.push_back(static_cast<char>(i));
    EXPECT_EQ(fileNameBytes(fileNameText(every)), every);
    // A lone surrogate of another kind (typed, say) has no byte of its own.
    EXPECT_EQ(fileNameBytes(u"\xD800x\xDC10"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}
