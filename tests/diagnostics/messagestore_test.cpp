// Messages kept in the batches they came in: the newest state of each is
// the one seen, by number and in order.
#include "diagnostics/messagestore.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace kestova;

namespace {

Diagnostic message(long line, std::string text)
{
    return {Severity::Error, "/w/A.java", line, 0, std::move(text)};
}

PackedMessages packed(std::initializer_list<Diagnostic> messages)
{
    PackedMessages all;
    for (const Diagnostic &m : messages)
        all.push_back(m);
    return all;
}

// The messages by number.
std::string seen(const MessageStore &store)
{
    std::string byIndex;
    for (std::size_t i = 0; i < store.size(); ++i)
        byIndex += store[i].message + " ";
    return byIndex;
}

// Runs as "file:index/line,index/line ...".
std::string shown(const FileRuns &files)
{
    std::string text;
    for (const FileRun &run : files.runs()) {
        text += run.file + ":";
        for (const MessageAt &m : run.messages)
            text += std::to_string(m.index) + "/" + std::to_string(m.line) + ",";
        text += " ";
    }
    return text;
}

} // namespace

TEST(MessageStore, NewestStateOfEachMessageIsSeen)
{
    MessageStore store;
    EXPECT_EQ(seen(store), "");
    store.append(0, packed({message(1, "a"), message(2, "b")}));
    // The last message grew, and two more came.
    store.append(1, packed({message(2, "b+"), message(3, "c"), message(4, "d")}));
    store.append(4, {}); // nothing new
    store.append(3, packed({message(4, "d+")}));
    store.push_back(message(5, "e"));
    store.append(4, packed({message(5, "e+"), message(6, "f")}));
    EXPECT_EQ(seen(store), "a b+ c d+ e+ f ");
    EXPECT_EQ(store.at(3).line, 4);
    EXPECT_THROW(store.at(6), std::out_of_range);
    // A batch must reach the last message held, and leave no gap.
    EXPECT_THROW(store.append(7, packed({message(8, "h")})), std::invalid_argument);
    EXPECT_THROW(store.append(1, packed({message(2, "b++")})), std::invalid_argument);
    EXPECT_EQ(seen(store), "a b+ c d+ e+ f ");
}

TEST(FileRuns, MessagesGoInRunsByFile)
{
    FileRuns files;
    files.add(0, "A", 3);
    files.add(1, "A", 1);
    files.add(2, "B", 7);
    FileRuns piece; // the next piece: B goes on in a run of its own, then A again, then C
    piece.add(3, "B", 8);
    piece.add(4, "A", 9);
    piece.add(5, "C", 2);
    files.join(std::move(piece));
    files.join(FileRuns());
    FileRuns another;
    another.add(6, "D", 1);
    files.join(std::move(another));
    EXPECT_EQ(shown(files), "A:0/3,1/1, B:2/7, B:3/8, A:4/9, C:5/2, D:6/1, ");
}

// Packed side by side, each message comes back as it went in; the last one
// grows up to its limit.
TEST(PackedMessages, UnpackAsPacked)
{
    PackedMessages packed;
    packed.push_back({Severity::Error, "/w/A.java", 3, 7, "first"});
    packed.push_back({Severity::Warning, "/w/B.java", 9, 0, ""});
    packed.add(Severity::Error, "/w/A.java", 12, "third");
    packed.appendToLast("\nsymbol: x", 12);
    packed.appendToLast("more", 12);
    packed.setLastColumn(4);
    ASSERT_EQ(packed.size(), 3u);
    EXPECT_EQ(packed[0], (Diagnostic{Severity::Error, "/w/A.java", 3, 7, "first"}));
    EXPECT_EQ(packed[1], (Diagnostic{Severity::Warning, "/w/B.java", 9, 0, ""}));
    EXPECT_EQ(packed[2], (Diagnostic{Severity::Error, "/w/A.java", 12, 4, "third\nsymbol"}));
}
