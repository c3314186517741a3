#pragma once
// Saving a DCC file: unchanged, or converted into a DC6 file holding every
// direction and frame in the DCC's own direction order.
//
// The converted file: the DC6 header (version 6, flags 1, encoding 0, pad
// bytes 0xEEEEEEEE, nDirections = directions, nBlocks = frames_per_dir), the
// frame offset table (entry j x frames_per_dir + k for file direction j,
// frame k), then every frame in that order: its header (width, height, Left
// = xoffset, Top = yoffset, the next frame's offset, coded_bytes in the
// length field) and its rows, coded as the decoded direction's DC6 codes
// them, with nothing between one frame and the next.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fault.h"
#include "platform/memory.h"
#include "sprites/dcc_file.h"

namespace kq {

// The converted bytes, decoding every direction (they stay cached); nothing
// when the file or a direction is damaged (the decoder has reported it).
// A DccFile that wraps a DC6 gives that file's bytes. `nullPixelMasks`, when
// given, counts the directions decoded here whose cells needed a PixelMask
// stream they did not have (DccDecodeNotes).
std::optional<CountedVector<std::uint8_t>> ConvertDccToDc6(DccFile& dcc, int* nullPixelMasks = nullptr);

// Writes the conversion to a local path (folders made first, the old file
// replaced only by a complete one). The fault of a damaged file or of a
// file that cannot be written; nothing is shown.
Status SaveAsDc6(DccFile& dcc, std::string_view path, int* nullPixelMasks = nullptr);
// The DCC's bytes unchanged, the same way.
Status SaveDcc(const DccFile& dcc, std::string_view path);

}  // namespace kq
