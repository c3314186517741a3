/*
 * Checks that a string list owns copies of its texts, keeps their order and gives back all its
 * memory, the last by comparing the count of outstanding bytes before and after.
 */
#include "ui/string_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kq {
namespace {

TEST(StringList, KeepsCopiesInOrderAndAnswersNullPastTheEnd) {
    StringList list;
    std::string name = "data\\global\\palette\\act1\\pal.dat";
    list.Append(name);
    list.Append("second");
    list.Append("");
    name[0] = 'X';  // the list holds its own copy
    EXPECT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.TextAt(0), "data\\global\\palette\\act1\\pal.dat");
    EXPECT_STREQ(list.TextAt(1), "second");
    EXPECT_STREQ(list.TextAt(2), "");
    // Count is 3, so index 3 is the first one past the end. Null tells it apart from the stored
    // empty string at index 2.
    EXPECT_EQ(list.TextAt(3), nullptr);
    EXPECT_EQ(list.TextAt(-1), nullptr);
}

TEST(StringList, ClearFreesEveryNodeAndItsText) {
    const std::int64_t before = BytesOutstanding();
    {
        StringList list;
        for (int i = 0; i < 100; ++i) list.Append("entry " + std::to_string(i));
        EXPECT_GT(BytesOutstanding(), before);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.TextAt(0), nullptr);
        EXPECT_EQ(BytesOutstanding(), before);
        // The list stays usable after Clear, and this entry leaves the destructor something to
        // free.
        list.Append("again");
        EXPECT_STREQ(list.TextAt(0), "again");
    }
    EXPECT_EQ(BytesOutstanding(), before);  // deleting the list clears it
}

}  // namespace
}  // namespace kq
