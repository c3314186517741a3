// Which file direction each display direction shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "viewers/viewer.h"

namespace kq {
namespace {

// Element d of the result is the file direction shown at display position d. A count of 0 gives an
// empty list.
std::vector<int> DisplayOrder(int count) {
    std::vector<int> order;
    for (int d = 0; d < count; ++d) order.push_back(FileDirection(DirectionOrderFor(count), count, d));
    return order;
}

TEST(DirectionOrder, ShowsTheGamesDirectionsClockwise) {
    EXPECT_EQ(DisplayOrder(1), (std::vector<int>{0}));
    EXPECT_EQ(DisplayOrder(4), (std::vector<int>{0, 1, 2, 3}));
    // Display direction 0 shows file direction 4, display direction 1 shows file direction 0, and
    // so on.
    EXPECT_EQ(DisplayOrder(8), (std::vector<int>{4, 0, 5, 1, 6, 2, 7, 3}));
    EXPECT_EQ(DisplayOrder(16), (std::vector<int>{4, 8, 0, 9, 5, 10, 1, 11, 6, 12, 2, 13, 7, 14, 3, 15}));
    EXPECT_EQ(DisplayOrder(32), (std::vector<int>{4,  16, 8,  17, 0, 18, 9,  19, 5, 20, 10, 21, 1, 22, 11, 23,
                                                  6, 24, 12, 25, 2, 26, 13, 27, 7, 28, 14, 29, 3, 30, 15, 31}));
}

TEST(DirectionOrder, EveryTableIsAPermutationOfItsDirections) {
    for (int count : {1, 4, 8, 16, 32}) {
        std::vector<int> order = DisplayOrder(count);
        // Sorting must give exactly 0 to count - 1, so a repeated entry is caught along with the
        // one it displaced: with 5 in place of 6 in the table for 8, the sorted list would hold 5
        // at position 6.
        std::sort(order.begin(), order.end());
        for (int d = 0; d < count; ++d) EXPECT_EQ(order[static_cast<std::size_t>(d)], d) << count << " directions";
    }
}

TEST(DirectionOrder, OtherCountsHaveNoTableAndShowTheFileOrder) {
    for (int count : {0, 2, 3, 5, 7, 12, 33}) EXPECT_EQ(DirectionOrderFor(count), nullptr) << count;
    EXPECT_EQ(DisplayOrder(5), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(DirectionOrder, DirectionsOutOfRangeShowTheFirst) {
    // Valid directions for this table are 0 to 7, so -1 and 8 lie just outside either end. With a
    // count of 0 even direction 0 is out of range, so a result of 0 does not prove that the
    // direction exists.
    const DirectionOrderTable* eight = DirectionOrderFor(8);
    EXPECT_EQ(FileDirection(eight, 8, -1), 0);
    EXPECT_EQ(FileDirection(eight, 8, 8), 0);
    EXPECT_EQ(FileDirection(nullptr, 5, 5), 0);
    EXPECT_EQ(FileDirection(nullptr, 5, -1), 0);
    EXPECT_EQ(FileDirection(nullptr, 0, 0), 0);
}

}  // namespace
}  // namespace kq
