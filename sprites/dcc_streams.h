#pragma once
// The first step of decoding a DCC direction, shared with the information
// pane: where the direction's five bit streams lie, read from the sizes
// stored after its frame headers, and its pixel values.
#include <array>
#include <cstdint>
#include <span>

#include "platform/fault.h"
#include "sprites/dcc_file.h"

namespace kq {

struct DccStreamPlacement {
    DccStreams streams;
    std::array<std::uint8_t, 256> pixelValues{};
};

// Skips the optional frame bytes, reads the stream sizes and the 256 pixel
// value bits, and places each present stream after the one before; the
// PixelCodeDisplacement stream runs to the direction's end. A Damaged fault
// (detail only) when any of it runs past the direction's bytes.
Result<DccStreamPlacement> PlaceDccStreams(std::span<const std::uint8_t> data, const DccDirectionRecord& dir,
                                           int fileDirection);

}  // namespace kq
