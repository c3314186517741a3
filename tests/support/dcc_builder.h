#pragma once
// An encoder of DCC files for tests, written apart from the decoder: a bit
// writer, a layout of whole files from directions given as headers and
// stream contents, and an encoder that turns small pictures into such
// directions. Pictures are rows of characters: '.' is palette index 0
// (transparent), '1'..'9' are 1..9, 'a'..'z' are 10..35, 'A'..'Z' 36..61.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kq::test {

std::uint8_t PaletteIndexOf(char c);
char CharOfPaletteIndex(std::uint8_t index);  // '?' outside the alphabet

// Least significant bit first, as DCC streams are read.
class BitWriter {
public:
    void Put(std::uint32_t value, int width);
    void AlignToByte();
    void Append(const BitWriter& other);
    std::uint64_t BitCount() const { return bits_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t bits_ = 0;
};

struct DccRawFrame {
    std::uint32_t variable0 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t xoffset = 0;
    std::int32_t yoffset = 0;
    std::uint32_t optional_data = 0;
    std::uint32_t coded_bytes = 0;
    std::uint32_t frame_top_down = 0;
};

// One direction as it is laid out: the header fields, frame headers, optional
// bytes, pixel values and the stream contents. The stream sizes written are
// the streams' bit counts unless overridden.
struct DccRawDirection {
    std::uint32_t outsize_coded = 0;
    std::uint32_t compression_flag = 0;
    // variable0, width, height, xoffset, yoffset, optional_data, coded_bytes.
    std::array<std::uint32_t, 7> widthCodes{0, 9, 9, 9, 9, 0, 9};
    std::vector<DccRawFrame> frames;
    std::vector<std::uint8_t> optionalBytes;
    std::array<bool, 256> pixelValues{};
    BitWriter equalCells, pixelMask, encodingType, rawPixelCodes, displacement;
    long long pixelMaskSizeOverride = -1;
    long long equalCellsSizeOverride = -1;
};

struct DccFileFields {
    std::uint8_t file_signature = 0x74;
    std::uint8_t version = 6;
    std::uint32_t tag = 1;
    std::uint32_t coded_size = 0;
};

// The whole file; frames_per_dir is the first direction's frame count.
std::vector<std::uint8_t> LayOutDcc(const std::vector<DccRawDirection>& directions, const DccFileFields& fields = {});

// A frame to encode. equalCells names cells (column, row within the frame)
// written as equal to the cell drawn last at their grid slot.
struct DccPicture {
    std::vector<std::string> rows;
    std::int32_t xoffset = 0;
    std::int32_t yoffset = 0;  // the bottom row
    std::set<std::pair<int, int>> equalCells;
};

enum class RawCodes { Never, Always, Alternate };

struct DccEncodeOptions {
    bool equalCellsStream = false;
    bool encodingTypeStream = false;
    RawCodes raw = RawCodes::Never;  // with the EncodingType stream
    bool omitPixelMask = false;      // an empty PixelMask stream
};

// Every cell with its own colours (mask 15), at most four of them per cell
// (three besides index 0 when 0 is among them). Throws
// std::invalid_argument otherwise.
DccRawDirection EncodeDccDirection(const std::vector<DccPicture>& frames, const DccEncodeOptions& options = {});
std::vector<std::uint8_t> BuildDcc(const std::vector<std::vector<DccPicture>>& directions,
                                   const DccEncodeOptions& options = {});

}  // namespace kq::test
