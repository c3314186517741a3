#pragma once
// The game stores the directions of a sprite in an order of its own; these
// tables give, for 32 evenly spaced display angles ("angle slots"), the file
// direction to show.
#include <array>
#include <cstdint>

namespace kq {

// Display direction d of n directions is shown from file direction
// table[(d * 32 / n) % 32].
using DirectionOrderTable = std::array<std::uint8_t, 32>;
// The table for 1, 4, 8, 16 or 32 directions; for any other count, null.
const DirectionOrderTable* DirectionOrderFor(int directionCount);
// The file direction shown as display direction d. Without a table
// (counts other than 1, 4, 8, 16, 32) display direction d is file
// direction d; out-of-range input gives 0.
int FileDirection(const DirectionOrderTable* table, int directionCount, int displayDirection);
// The file direction of an angle slot (0..31): table[slot]. Without a table
// the slot is turned back into the display direction it was made from
// (slot = d * 32 / n), which is shown from file direction d. -1 for a slot
// outside 0..31 or a count outside 1..32.
int FileDirectionOfSlot(const DirectionOrderTable* table, int directionCount, int slot);

}  // namespace kq
