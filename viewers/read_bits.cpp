// Reading the bit streams of a file for the information pane.
#include <climits>
#include <cstdint>

#include "viewers/viewer.h"

namespace kq {

std::uint32_t Viewer::ReadBits(int n) {
    std::uint32_t value = 0;
    const std::int64_t start = bitCursor;
    const std::int64_t bitsHeld = fileBytes && fileSize > 0 ? static_cast<std::int64_t>(fileSize) * 8 : 0;
    const int wanted = n < 32 ? n : 32;
    for (int i = 0; i < wanted; ++i) {
        const std::int64_t bit = start + i;
        if (bit < 0 || bit >= bitsHeld) continue;  // outside the file: 0
        const std::uint32_t set = (fileBytes[bit / 8] >> (bit % 8)) & 1u;
        value |= set << i;
    }
    const std::int64_t next = start + n;
    bitCursor = next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : static_cast<int>(next);
    return value;
}

}  // namespace kq
