// Messages kept in the batches they came in: the newest state of each is
// the one seen, by number and in order.
#include "diagnostics/messagestore.h"

#include <algorithm>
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

// The oldest messages make way; the others keep their numbers and their
// newest states, and messages go on being added after them.
TEST(MessageStore, OldestMessagesMakeWay)
{
    MessageStore store;
    for (long n = 0; n < 2500; ++n)
        store.push_back(message(n, "m" + std::to_string(n)));
    store.append(2499, packed({message(2499, "last+"), message(2500, "new")}));
    for (const std::size_t below : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{2047},
                                    std::size_t{2499}, std::size_t{2501}, std::size_t{9999}}) {
        SCOPED_TRACE(below);
        MessageStore kept = store;
        kept.dropBefore(below);
        const std::size_t first = std::min<std::size_t>(below, 2501);
        EXPECT_EQ(kept.first(), first);
        EXPECT_EQ(kept.size(), 2501u);
        if (first > 0) {
            EXPECT_THROW(kept.at(first - 1), std::out_of_range);
        }
        for (std::size_t i = first; i < 2499; ++i)
            ASSERT_EQ(kept.at(i).message, "m" + std::to_string(i));
        if (first <= 2499) {
            EXPECT_EQ(kept.at(2499).message, "last+");
        }
        if (first <= 2500) {
            EXPECT_EQ(kept.at(2500).message, "new");
        }
        kept.dropBefore(first / 2); // never back
        EXPECT_EQ(kept.first(), first);
        kept.push_back(message(2501, "after"));
        EXPECT_EQ(kept.at(2501).message, "after");
    }
}

TEST(FileRuns, OldestMessagesMakeWay)
{
    FileRuns files;
    for (std::size_t i = 0; i < 1500; ++i) // a long run of A, in runs of a bounded size
        files.add(i, "A", static_cast<long>(i));
    files.add(1500, "B", 7);
    files.add(1501, "A", 9);
    const auto indices = [](const FileRuns &runs) {
        std::string text;
        for (const FileRun &run : runs.runs())
            text += run.file + ":" + std::to_string(run.messages.front().index) + "-" +
                    std::to_string(run.messages.back().index) + " ";
        return text;
    };
    EXPECT_EQ(indices(files), "A:0-1023 A:1024-1499 B:1500-1500 A:1501-1501 ");
    const struct {
        std::size_t below;
        const char *kept;
    } cases[] = {
        {0, "A:0-1023 A:1024-1499 B:1500-1500 A:1501-1501 "},
        {1000, "A:1000-1023 A:1024-1499 B:1500-1500 A:1501-1501 "},
        {1024, "A:1024-1499 B:1500-1500 A:1501-1501 "},
        {1500, "B:1500-1500 A:1501-1501 "},
        {1502, ""},
    };
    for (const auto &c : cases) {
        FileRuns kept = files;
        kept.dropBefore(c.below);
        EXPECT_EQ(indices(kept), c.kept) << c.below;
    }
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
