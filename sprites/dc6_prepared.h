#pragma once
// What drawing keeps of a DC6 frame, decoded once from its codes when it is
// first drawn: always its spans (sprites/dc6_spans.h), and, when drawing them
// whole is cheaper, dense rows.
//
// Dense rows hold every pixel of each row from the row's first drawn column
// to its last, transparent ones as `key`, an index no drawn pixel of the
// frame has: a row is then drawn 32 or 64 bytes at a time, each byte kept or
// replaced by comparing it with the key, instead of run by run. Frames of
// short runs and small holes (the scattered kind) draw far faster so; frames
// of long runs and wide holes stay with their spans, which skip the holes. A
// frame that uses all 256 indexes has no key and keeps only its spans, and
// so does one whose rows would take more memory than its codes justify.
#include <cstdint>
#include <span>

#include "platform/memory.h"
#include "sprites/dc6_spans.h"

namespace kq {

struct Dc6DenseRows {
    // Row r (0 the top row) holds columns firstColumn + begin[r] ..
    // firstColumn + end[r] - 1 at pixels[start[r]] on.
    CountedVector<std::uint8_t> pixels;
    CountedVector<std::uint64_t> start;
    CountedVector<std::uint32_t> begin;
    CountedVector<std::uint32_t> end;
    std::int64_t firstColumn = 0;
    std::uint8_t key = 0;
};

enum class Dc6Form : std::uint8_t {
    Cheaper,  // whichever draws faster, as estimated from the spans
    Spans,    // spans only
    Dense,    // dense rows whenever the frame has a key and fits the memory rule
};

struct Dc6PreparedFrame {
    // In drawing order (sprites/dc6_spans.h): large frames' in bands.
    Dc6FrameSpans spans;
    bool dense = false;  // rows holds the frame
    Dc6DenseRows rows;
};

Dc6PreparedFrame PrepareDc6Frame(std::span<const std::uint8_t> codes, std::int32_t height,
                                 Dc6Form form = Dc6Form::Cheaper);

}  // namespace kq
