#pragma once
// Copying a frame's spans (sprites/dc6_spans.h) into an 8-bit bitmap without
// reading it: each span is written with the widest stores the processor
// has, its tail through a byte mask (AVX-512BW) or by stores that overlap
// inside the span (AVX2, plain), so no byte outside a span changes, whatever
// its length (0 too). The caller names the instruction set
// (sprites/blit_isa.h); one the processor lacks is never used.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sprites/blit_isa.h"
#include "sprites/dc6_spans.h"

namespace kq {

// One frame's spans drawn into a target at (x, y), the frame's top-left.
struct SpanDraw {
    std::span<const Dc6Span> spans;
    const std::uint8_t* source = nullptr;  // the frame's codes
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;  // of the target
    std::int64_t height = 0;
    // False only when every span lies inside the target.
    bool clip = true;
};

// Index s is written as s.
void CopySpans8(BlitIsa isa, const SpanDraw& draw);
// Index s is written as map[s] (256 bytes).
void MapSpans8(BlitIsa isa, const SpanDraw& draw, const std::uint8_t* map);

}  // namespace kq
