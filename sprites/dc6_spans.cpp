#include "sprites/dc6_spans.h"

#include <algorithm>

#include "sprites/dc6_layout.h"

namespace kq {

Dc6FrameSpans DecodeDc6Spans(std::span<const std::uint8_t> codes, std::int32_t height) {
    Dc6FrameSpans out;
    if (height <= 0) return out;
    constexpr std::uint64_t Unreachable = 0xFFFFFFFFu;
    const std::uint8_t* const begin = codes.data();
    const std::uint8_t* p = begin;
    const std::uint8_t* const end = p + codes.size();
    std::int32_t row = height - 1;
    std::uint64_t column = 0;
    std::int64_t minColumn = INT64_MAX;
    std::int64_t maxEnd = 0;
    // Most rows hold a span or two; never more than the codes can hold
    // (a literal code and its first pixel).
    out.spans.reserve(std::min(static_cast<std::size_t>(height), codes.size() / 2));
    while (p != end) {
        const std::uint8_t code = *p++;
        if (code == Dc6EndOfRow) {
            if (row == 0) break;  // the frame's last end-of-row code
            --row;
            column = 0;
        } else if (code > Dc6EndOfRow) {
            column += code - Dc6EndOfRow;
        } else if (code == Dc6EndOfFrame) {
            break;
        } else {
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(code, static_cast<std::size_t>(end - p)));
            // A literal code at the very end of the codes holds no pixel:
            // no span is made for it.
            if (count != 0 && column < Unreachable) {
                out.spans.push_back({row, static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(p - begin), count});
                minColumn = std::min(minColumn, static_cast<std::int64_t>(column));
                maxEnd = std::max(maxEnd, static_cast<std::int64_t>(column + count));
            }
            p += count;
            column += count;
        }
    }
    out.minColumn = out.spans.empty() ? 0 : minColumn;
    out.maxEnd = maxEnd;
    return out;
}

}  // namespace kq
