#pragma once
// Drawing a frame's dense rows (sprites/dc6_prepared.h) into a target,
// clipped to it: each row's bytes are compared with the frame's key, 64
// (AVX-512), 32 (AVX2) or 8 (plain) at a time, and only those that differ
// are drawn. Every read lies inside the row's bytes and every write inside
// the row's clipped part of the target, whatever its length: the last block
// of a row overlaps the one before it (drawing a byte twice draws it the
// same), shorter rows go by narrower blocks, or a byte mask does it.
#include <cstddef>
#include <cstdint>

#include "sprites/blit_isa.h"
#include "sprites/dc6_prepared.h"

namespace kq {

struct DenseDraw {
    const Dc6DenseRows* rows = nullptr;
    std::int32_t frameHeight = 0;
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    std::int64_t x = 0;  // the frame's top-left in the target
    std::int64_t y = 0;
    std::int64_t width = 0;  // of the target
    std::int64_t height = 0;
};

// 8 bits: index s is written as s, or as map[s] (256 bytes).
void CopyDense8(BlitIsa isa, const DenseDraw& draw);
void MapDense8(BlitIsa isa, const DenseDraw& draw, const std::uint8_t* map);
// 32 bits: index s is written as pixels[s] (256 values).
void CopyDense32(BlitIsa isa, const DenseDraw& draw, const std::uint32_t* pixels);

}  // namespace kq
