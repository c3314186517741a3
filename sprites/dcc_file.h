#pragma once
// A DCC animation file: per direction a bit-packed set of frame headers and
// five bit streams describing the frames as a grid of 4 x 4 cells whose
// colours carry over from frame to frame. Headers are read at construction;
// a direction's pixels are decoded on request into an in-memory DC6 file, so
// every frame is drawn by the DC6 blitters. Decoded directions are kept.
//
// The file is checked before anything is decoded from it:
// - the file header and its direction offsets lie inside the file, with at
//   most 32 directions and 256 frames per direction;
// - a direction's bytes run from its offset to the next larger direction
//   offset (or the end of the file); its header and frame headers lie inside
//   them;
// - frame sizes are at most DccMaxSide, and the direction box is at most
//   DccMaxSide each way and holds at most DccBoxPixels(direction bytes)
//   pixels, so the working planes stay in proportion to the input.
// A file that breaks a rule is reported once ("Error", naming the file) and
// has no directions. At decoding, every stream must lie inside its
// direction's bytes, every read must stay inside its stream, and the frames
// may not need more cells than the streams have bits (every cell costs at
// least one). A direction that breaks a rule is reported once and decodes to
// a Dc6File without frames (GetDirectionDc6 then gives that empty file, not
// null; null means "not decoded").
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/memory.h"
#include "sprites/dc6_file.h"
#include "sprites/direction_order.h"

namespace kq {

inline constexpr int DccMaxDirections = 32;
inline constexpr int DccMaxFramesPerDirection = 256;
// Widest and highest frame or direction box accepted.
inline constexpr std::int64_t DccMaxSide = 32767;
// Start values of a box that holds no frame yet.
inline constexpr std::int32_t DccBoxStart = 32000;

// A 4-bit width code of a direction header as a field width in bits.
inline constexpr std::array<int, 16> BitWidthTable{0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 26, 28, 30, 32};

// Pixels a direction box may hold for a direction of that many bytes.
std::uint64_t DccBoxPixels(std::uint64_t directionBytes);

// How a run of pixels from `start` (a column or row in the direction box)
// splits into cells: the first runs to the next multiple of 4, inner cells
// are 4, the last takes the 2..5 that remain. One cell of `length` when
// length is at most the first cell's size + 1.
struct CellSpan {
    int count = 0;
    int first = 0;  // size of the first cell (== length for a single cell)
    int last = 0;   // size of the last cell (== first for a single cell)

    int Size(int index) const { return index == 0 ? first : index == count - 1 ? last : 4; }
};
CellSpan CellCount(int start, int length);

// Inclusive; top is the frame's top row.
struct DccBox {
    std::int32_t left = DccBoxStart;
    std::int32_t top = DccBoxStart;
    std::int32_t right = -DccBoxStart;
    std::int32_t bottom = -DccBoxStart;
};

// offset size field
//   0     1   file_signature   shown only
//   1     1   version          shown only
//   2     1   directions       at most 32
//   3     4   frames_per_dir   at most 256
//   7     4   tag              shown only
//  11     4   coded_size       shown only
//  15   4 x directions         byte offset of each direction
struct DccFileHeader {
    std::uint8_t file_signature = 0;
    std::uint8_t version = 0;
    std::uint8_t directions = 0;
    std::uint32_t frames_per_dir = 0;
    std::uint32_t tag = 0;
    std::uint32_t coded_size = 0;
    std::array<std::uint32_t, DccMaxDirections> direction_offsets{};
};

// Bit fields at the direction's offset: outsize_coded 32, compression_flag 2,
// then seven 4-bit width codes. Then the frame headers, the optional bytes,
// the stream sizes, 256 pixel-value bits and the streams.
struct DccDirectionRecord {
    std::uint32_t outsize_coded = 0;
    std::uint32_t compression_flag = 0;  // 2: EqualCells; 1: EncodingType and RawPixelCodes
    std::uint32_t variable0_bits = 0;
    std::uint32_t width_bits = 0;
    std::uint32_t height_bits = 0;
    std::uint32_t xoffset_bits = 0;
    std::uint32_t yoffset_bits = 0;
    std::uint32_t optional_data_bits = 0;
    std::uint32_t coded_bytes_bits = 0;
    DccBox box;
    // Bit position in the file of the data after the frame headers.
    std::uint64_t dataBitPosition = 0;
    std::uint64_t optionalDataSum = 0;
    // Length of the built DC6 of this direction (0 before decoding).
    std::uint32_t dc6Size = 0;
    // The last frame in which a copy was detected, -1 when none.
    int copyFrame = -1;
    // One past the direction's last byte.
    std::uint32_t endOffset = 0;
};

// Field widths come from the direction header; xoffset and yoffset are signed.
struct DccFrameRecord {
    std::uint32_t variable0 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t xoffset = 0;  // the frame's left column
    std::int32_t yoffset = 0;  // the frame's bottom row
    std::uint32_t optional_data = 0;
    std::uint32_t coded_bytes = 0;
    std::uint32_t frame_top_down = 0;
    DccBox box;
    std::uint8_t copyDetected = 0;
    // Length of the frame's coded rows in the built DC6 ("new" in the pane).
    std::uint32_t newLength = 0;
};

// Sizes (in bits) and start bit positions of the current direction's
// streams; a start of 0 means the stream is absent.
struct DccStreams {
    std::uint32_t EqualCellsBitstreamSize = 0;
    std::uint32_t PixelMaskBitstreamSize = 0;
    std::uint32_t EncodingTypeBitstreamSize = 0;
    std::uint32_t RawPixelCodesBitstreamSize = 0;
    std::uint64_t equalCellsStart = 0;
    std::uint64_t pixelMaskStart = 0;
    std::uint64_t encodingTypeStart = 0;
    std::uint64_t rawPixelCodesStart = 0;
    std::uint64_t pixelCodeDisplacementStart = 0;
    std::uint64_t pixelCodeDisplacementEnd = 0;
};

// A stream as the information pane lists it: its name, its size in bits as
// stored, and its bits folded into 32 (bit i of the stream ORed into bit
// i mod 32, so only a stream of 32 bits or fewer shows exactly what it holds).
struct DccStreamSummary {
    const char* name = "";
    std::uint32_t size = 0;
    std::uint32_t folded = 0;
};

// What decoding a direction found besides its pixels. A PixelMask stream of
// size 0 while cells need masks is no damage: those cells take mask 15, and
// the desktop says "Null PixelMaskSize" once per decoding.
struct DccDecodeNotes {
    bool decoded = false;  // false when nothing was decoded (wrapped, no such direction, or decoded before)
    bool nullPixelMask = false;
    // The damage that left the direction without frames, or the empty
    // PixelMask stream as a warning; none when all was well.
    std::optional<Fault> fault;
};

// A decoded frame of the current direction: `width` x `height` palette
// indexes (pixel codes looked up in PixelValues), top row first.
struct DccFramePixels {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
};

class DccFile : public Counted {
public:
    // wrapDc6 0: parses the bytes as DCC (they stay the caller's and must
    // outlive the object). wrapDc6 1: loads the DC6 file of the game path
    // and answers for it as one direction.
    DccFile(std::string_view gamePath, const std::uint8_t* bytes, std::uint32_t size, int wrapDc6);
    ~DccFile();
    DccFile(const DccFile&) = delete;
    DccFile& operator=(const DccFile&) = delete;

    // isFileDirection 0: `direction` is an angle slot (0..31). Does nothing
    // when wrapping a DC6, for a direction the file does not have, or for one
    // decoded before unless reload is 1.
    DccDecodeNotes DecodeDirection(int direction, int reload, int isFileDirection);
    // The wrapped DC6, or the built DC6 of the slot's file direction; null
    // when not decoded.
    const Dc6File* GetDirectionDc6(int angleSlot) const;
    // The same by file direction.
    const Dc6File* GetFileDirectionDc6(int fileDirection) const;

    int GetDirectionCount() const { return header_.directions; }
    int GetFramesPerDirection() const { return static_cast<int>(header_.frames_per_dir); }
    const DccFileHeader& Header() const { return header_; }
    // Empty records for numbers the file does not have.
    const DccDirectionRecord& Direction(int fileDirection) const;
    const DccFrameRecord& Frame(int fileDirection, int frame) const;
    // The file direction of an angle slot, -1 when there is none.
    int FileDirectionOf(int angleSlot) const;
    const DirectionOrderTable* DirectionOrder() const { return directionOrder_; }
    bool WrapsDc6() const { return wrapsDc6_; }

    // Of the direction decoded last.
    int CurrentDirection() const { return currentDirection_; }
    const DccStreams& Streams() const { return streams_; }
    // The streams of any direction, decoded or not, in stream order (only
    // those its compression flag says are present, the displacements left
    // out); none for a wrapped DC6 or a direction the file does not have.
    std::vector<DccStreamSummary> StreamSummaries(int fileDirection) const;
    const std::array<std::uint8_t, 256>& PixelValues() const { return pixelValues_; }
    DccFramePixels FramePixels(int frame) const;

    const std::string& Path() const { return path_; }
    std::span<const std::uint8_t> Data() const { return data_; }
    // Why the file, or a direction, was found damaged; empty when not.
    const std::string& Damage() const { return damage_; }
    const std::string& DirectionDamage(int fileDirection) const;
    // The file's damage as a fault naming it, for the caller to say (the
    // decoder shows nothing); a direction's comes with DecodeDirection.
    std::optional<Fault> FileFault() const;

private:
    void ReadHeaders();
    std::string ReadDirectionHeaders(int d);
    void WrapDc6();
    DccDecodeNotes DecodeFileDirection(int d);
    // Places the streams, reads the cell codes, draws the cells and cuts the
    // frames out into framePixels_ (each step in dcc_direction_decoder.cpp);
    // the damage found stops it.
    Status DecodeCells(int d, bool& nullPixelMask);
    Status BuildDirectionDc6(int d, std::unique_ptr<Dc6File>& out);
    // Keep the damage found; nothing is shown.
    void ReportFile(std::string reason);
    void ReportDirection(int d, std::string reason);
    std::string Name() const;

    std::string path_;
    std::span<const std::uint8_t> data_;
    bool wrapsDc6_ = false;
    DccFileHeader header_;
    std::array<DccDirectionRecord, DccMaxDirections> directions_{};
    CountedVector<DccFrameRecord> frames_;
    const DirectionOrderTable* directionOrder_ = nullptr;
    int orderCount_ = 0;  // the direction count the order was chosen by
    std::array<std::unique_ptr<Dc6File>, DccMaxDirections> directionDc6_{};
    std::array<bool, DccMaxDirections> decoded_{};
    std::array<std::string, DccMaxDirections> directionDamage_{};
    std::string damage_;

    // The current direction.
    int currentDirection_ = -1;
    DccStreams streams_;
    std::array<std::uint8_t, 256> pixelValues_{};
    CountedVector<std::uint8_t> framePixels_;       // all frames, one after another
    CountedVector<std::size_t> frameCodeOffsets_;  // where each frame starts
};

}  // namespace kq
