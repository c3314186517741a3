#pragma once
// What the picture replays' seed makers share: giflib's writer into bytes,
// and the three PNGs our own encoders make of one small picture.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "export/png_exporters.h"
#include "tests/fuzz/replay_support.h"

namespace kq::fuzz {

// giflib's output function for EGifOpen: appends to the Bytes in UserData.
inline int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A 4 x 3 picture as our encoders write it: indexed, indexed with an offset
// and no transparent index, and in RGB.
inline std::vector<Bytes> OurEncodersPngs() {
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 768; ++i) rgb[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    const Bytes indexes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const PngOffset offset{3, 2};
    Bytes rgbPixels(36);
    for (std::size_t i = 0; i < rgbPixels.size(); ++i) rgbPixels[i] = static_cast<std::uint8_t>(i * 19);
    return {EncodeIndexedPng(4, 3, indexes, rgb, 0), EncodeIndexedPng(4, 3, indexes, rgb, -1, &offset),
            EncodeRgbPng(4, 3, rgbPixels)};
}

}  // namespace kq::fuzz
