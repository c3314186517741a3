/*
 * Maps the directions a sprite is displayed in to the directions its file stores, through tables
 * of 32 angle slots. DirectionOrderFor picks the table for a count, and its result is passed to
 * the two lookups, which accept null and then use the display direction unchanged. The tables are
 * constants, so the returned pointer stays valid for the whole run.
 */
#include "sprites/direction_order.h"

namespace kq {

namespace {

// Value-initialised to zeros, so each slot shows file direction 0.
constexpr DirectionOrderTable OneDirection{};

constexpr DirectionOrderTable FourDirections{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                             2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0};

constexpr DirectionOrderTable EightDirections{4, 4, 0, 0, 0, 0, 5, 5, 5, 5, 1, 1, 1, 1, 6, 6,
                                              6, 6, 2, 2, 2, 2, 7, 7, 7, 7, 3, 3, 3, 3, 4, 4};

constexpr DirectionOrderTable SixteenDirections{4, 8, 8,  0, 0,  9, 9,  5, 5,  10, 10, 1,  1,  11, 11, 6,
                                                6, 12, 12, 2, 2, 13, 13, 7, 7, 14, 14, 3, 3, 15, 15, 4};

constexpr DirectionOrderTable ThirtyTwoDirections{4, 16, 8,  17, 0, 18, 9,  19, 5, 20, 10, 21, 1, 22, 11, 23,
                                                  6, 24, 12, 25, 2, 26, 13, 27, 7, 28, 14, 29, 3, 30, 15, 31};

}  // namespace

const DirectionOrderTable* DirectionOrderFor(int directionCount) {
    switch (directionCount) {
        case 1: return &OneDirection;
        case 4: return &FourDirections;
        case 8: return &EightDirections;
        case 16: return &SixteenDirections;
        case 32: return &ThirtyTwoDirections;
        default: return nullptr;
    }
}

int FileDirection(const DirectionOrderTable* table, int directionCount, int displayDirection) {
    if (directionCount <= 0 || displayDirection < 0 || displayDirection >= directionCount) return 0;
    if (!table) return displayDirection;
    // With 8 directions, display direction 1 falls on slot 1 * 32 / 8 = 4, where the table holds
    // file direction 0.
    const std::int64_t slot = static_cast<std::int64_t>(displayDirection) * 32 / directionCount % 32;
    return (*table)[static_cast<std::size_t>(slot)];
}

int FileDirectionOfSlot(const DirectionOrderTable* table, int directionCount, int slot) {
    if (slot < 0 || slot >= 32 || directionCount <= 0 || directionCount > 32) return -1;
    if (table) return (*table)[static_cast<std::size_t>(slot)];
    // slot = floor(32 d / n) with n <= 32, so d = ceil(slot n / 32).
    const int d = (slot * directionCount + 31) / 32;
    // With 5 directions, slot 19 gives (95 + 31) / 32 = 3, and direction 3 indeed maps to 96 / 5 =
    // 19. Slots between two directions round up, so slot 31 would give 5, past the last direction,
    // and yields -1.
    return d < directionCount ? d : -1;
}

}  // namespace kq
