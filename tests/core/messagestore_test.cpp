// Messages kept in the batches they came in: the newest state of each is
// the one seen, by number and in order.
#include "messagestore.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace kestova;

namespace {

Diagnostic message(long line, std::string text)
{
    return {Severity::Error, "/w/A.java", line, 0, std::move(text)};
}

// The messages by number, after checking that a walk in order sees the same.
std::string seen(const MessageStore &store)
{
    std::string byIndex, inOrder;
    for (std::size_t i = 0; i < store.size(); ++i)
        byIndex += store[i].message + " ";
    std::size_t next = 0;
    store.forEach([&](std::size_t i, const Diagnostic &m) {
        EXPECT_EQ(i, next++);
        inOrder += m.message + " ";
    });
    EXPECT_EQ(inOrder, byIndex);
    return byIndex;
}

} // namespace

TEST(MessageStore, NewestStateOfEachMessageIsSeen)
{
    MessageStore store;
    EXPECT_EQ(seen(store), "");
    store.append(0, {message(1, "a"), message(2, "b")});
    // The last message grew, and two more came.
    store.append(1, {message(2, "b+"), message(3, "c"), message(4, "d")});
    store.append(4, {}); // nothing new
    store.append(3, {message(4, "d+")});
    store.push_back(message(5, "e"));
    store.append(4, {message(5, "e+"), message(6, "f")});
    EXPECT_EQ(seen(store), "a b+ c d+ e+ f ");
    EXPECT_EQ(store.at(3).line, 4);
    EXPECT_THROW(store.at(6), std::out_of_range);
    // A batch must reach the last message held, and leave no gap.
    EXPECT_THROW(store.append(7, {message(8, "h")}), std::invalid_argument);
    EXPECT_THROW(store.append(1, {message(2, "b++")}), std::invalid_argument);
    EXPECT_EQ(seen(store), "a b+ c d+ e+ f ");
}
