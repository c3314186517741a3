/*
 * Reads the headers of a DCC file and answers lookups about its directions and frames, or presents
 * a DC6 file as a single direction. The constructor picks one of the two paths; on the DCC path
 * the file header is checked first, then each direction's byte range, then its bit-packed frame
 * headers, since each step relies on the limits the one before has proved. The first damage found
 * sets the direction count to zero, so later lookups fall back to empty records. Pixels come later
 * through DecodeDirection, and FramePixels reads whatever direction is current.
 */
#include "sprites/dcc_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/byte_reader.h"
#include "sprites/dcc_bit_reader.h"

namespace kq {

namespace {

constexpr std::uint32_t FileHeaderSize = 15;
// 1048576 pixels, which 256 pixels a byte reaches at 4096 bytes, so shorter directions all get
// this floor.
constexpr std::uint64_t MinBoxPixels = 1u << 20;
constexpr std::uint64_t BoxPixelsPerByte = 256;

// The lookups return references, so the empty answers need objects that outlive the call.
const DccDirectionRecord EmptyDirection{};
const DccFrameRecord EmptyFrame{};
const std::string NoDamage;

// Text past 255 characters is cut off. The values pass through C variable arguments, so each must
// match its place in the pattern, and a std::string can't be passed.
std::string Format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The sum must already be made in 64 bits; a 32-bit one would have overflowed before this test.
bool FitsInt32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

std::uint64_t DccBoxPixels(std::uint64_t directionBytes) {
    // The floor keeps sprites whose frames are mostly empty readable.
    return std::max(MinBoxPixels, BoxPixelsPerByte * directionBytes);
}

// For start 5 and length 12, first is 3 and rest 9; one inner cell leaves 5, giving 3 cells of 3,
// 4 and 5. A length of zero or less still gives one cell, of size 0.
CellSpan CellCount(int start, int length) {
    if (length < 0) length = 0;
    // Adding 4 before the second remainder keeps negative starts right: -1 gives 3, so the first
    // cell is 1 wide.
    const int first = 4 - ((start % 4) + 4) % 4;
    if (length <= first + 1) return {1, length, length};
    int rest = length - first;
    int count = 1;
    // Stopping at 5 rather than 4 keeps a last cell of a single pixel from arising: rest is at
    // least 2 here, and taking 4 from 6 or more leaves at least 2.
    while (rest > 5) {
        rest -= 4;
        ++count;
    }
    return {count + 1, first, rest};
}

// Null bytes count as an empty file whatever the size says, and so end as damage on the DCC path.
DccFile::DccFile(std::string_view gamePath, const std::uint8_t* bytes, std::uint32_t size, int wrapDc6)
    : path_(gamePath), data_(bytes ? std::span<const std::uint8_t>(bytes, size) : std::span<const std::uint8_t>()) {
    if (wrapDc6) WrapDc6();
    else ReadHeaders();
}

DccFile::~DccFile() = default;

void DccFile::WrapDc6() {
    wrapsDc6_ = true;
    directionDc6_[0].reset(new Dc6File(data_, path_));
    const Dc6File* dc6 = directionDc6_[0].get();
    header_.directions = 1;
    if (!dc6) return;
    header_.frames_per_dir = static_cast<std::uint32_t>(std::max(0, dc6->GetFramesPerDirection()));
    // The order follows the DC6's own direction count, kept in orderCount_, while the header
    // reports one direction.
    directionOrder_ = DirectionOrderFor(dc6->GetDirectionCount());
    orderCount_ = dc6->GetDirectionCount();
    DccBox& box = directions_[0].box;
    box.left = dc6->MinLeft();
    box.top = dc6->MinTop();
    // Added in 64 bits and clamped, because an extreme left edge plus the width could overflow 32
    // bits.
    box.right = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(dc6->MinLeft()) + dc6->FirstRowWidth(), INT32_MIN, INT32_MAX));
    box.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(dc6->MinTop()) + 256, INT32_MAX));
    frames_.assign(header_.frames_per_dir, DccFrameRecord{});
}

void DccFile::ReadHeaders() {
    ByteReader in(data_);
    header_.file_signature = in.U8();
    header_.version = in.U8();
    header_.directions = in.U8();
    header_.frames_per_dir = in.U32();
    header_.tag = in.U32();
    header_.coded_size = in.U32();
    if (!in.Ok())
        return ReportFile(Format("it holds %zu bytes, fewer than the %u of a DCC header", data_.size(), FileHeaderSize));
    // Must come before the offsets are read, as direction_offsets has room for 32 only.
    if (header_.directions > DccMaxDirections)
        return ReportFile(Format("it has %u directions, more than %d", header_.directions, DccMaxDirections));
    // Bounds the frame table allocated below to 32 * 256 = 8192 records.
    if (header_.frames_per_dir > DccMaxFramesPerDirection)
        return ReportFile(Format("it has %u frames per direction, more than %d", header_.frames_per_dir,
                                 DccMaxFramesPerDirection));
    for (int d = 0; d < header_.directions; ++d) header_.direction_offsets[d] = in.U32();
    if (!in.Ok())
        return ReportFile(Format("its %u direction offsets run past the end of the file (%zu bytes)",
                                 header_.directions, data_.size()));

    const auto size = static_cast<std::uint32_t>(data_.size());
    for (int d = 0; d < header_.directions; ++d) {
        const std::uint32_t offset = header_.direction_offsets[d];
        if (offset >= size)
            return ReportFile(
                Format("direction %d starts at offset %u, past the end of the file (%u bytes)", d, offset, size));
        // A direction's bytes end where the next one starts.
        std::uint32_t end = size;
        // Offsets need not ascend, so all are searched for the nearest larger one. Offsets 100,
        // 300 and 200 in a file of 400 bytes end at 200, 400 and 300. Equal offsets share one end,
        // and an end always lies past its offset.
        for (int e = 0; e < header_.directions; ++e) {
            const std::uint32_t other = header_.direction_offsets[e];
            if (other > offset && other < end) end = other;
        }
        directions_[d].endOffset = end;
    }

    directionOrder_ = DirectionOrderFor(header_.directions);
    orderCount_ = header_.directions;
    frames_.assign(static_cast<std::size_t>(header_.directions) * header_.frames_per_dir, DccFrameRecord{});
    for (int d = 0; d < header_.directions; ++d)
        if (std::string damage = ReadDirectionHeaders(d); !damage.empty()) return ReportFile(std::move(damage));
}

// Returns the damage as text, empty when the direction is sound. The caller must have set
// endOffset and sized frames_ first.
std::string DccFile::ReadDirectionHeaders(int d) {
    DccDirectionRecord& dir = directions_[d];
    // Widened before multiplying, since a 32-bit byte offset times 8 may not fit in 32 bits.
    const std::uint64_t begin = static_cast<std::uint64_t>(header_.direction_offsets[d]) * 8;
    DccBitReader in(data_, begin, static_cast<std::uint64_t>(dir.endOffset) * 8);
    dir.outsize_coded = in.Bits(32);
    dir.compression_flag = in.Bits(2);
    dir.variable0_bits = in.Bits(4);
    dir.width_bits = in.Bits(4);
    dir.height_bits = in.Bits(4);
    dir.xoffset_bits = in.Bits(4);
    dir.yoffset_bits = in.Bits(4);
    dir.optional_data_bits = in.Bits(4);
    dir.coded_bytes_bits = in.Bits(4);
    if (!in.Ok()) return Format("the header of direction %d runs past its bytes", d);

    std::int64_t left = DccBoxStart, top = DccBoxStart, right = -DccBoxStart, bottom = -DccBoxStart;
    for (std::uint32_t f = 0; f < header_.frames_per_dir; ++f) {
        DccFrameRecord& frame = frames_[d * header_.frames_per_dir + f];
        // A 4-bit code can't index past the table's 16 entries. Code 5 means a field of 8 bits,
        // code 0 a field that takes no bits.
        frame.variable0 = in.Bits(BitWidthTable[dir.variable0_bits]);
        frame.width = in.Bits(BitWidthTable[dir.width_bits]);
        frame.height = in.Bits(BitWidthTable[dir.height_bits]);
        frame.xoffset = in.Signed(BitWidthTable[dir.xoffset_bits]);
        frame.yoffset = in.Signed(BitWidthTable[dir.yoffset_bits]);
        frame.optional_data = in.Bits(BitWidthTable[dir.optional_data_bits]);
        frame.coded_bytes = in.Bits(BitWidthTable[dir.coded_bytes_bits]);
        frame.frame_top_down = in.Bits(1);
        if (!in.Ok()) return Format("the header of frame %u of direction %d runs past the direction's bytes", f, d);
        if (frame.width > DccMaxSide || frame.height > DccMaxSide)
            return Format("frame %u of direction %d is %u x %u pixels, more than %lld either way", f, d, frame.width,
                          frame.height, static_cast<long long>(DccMaxSide));
        dir.optionalDataSum += frame.optional_data;
        // yoffset is the bottom row, so a frame of height 10 at yoffset 0 has its top at -9. A
        // height of 0 puts the top one below the bottom.
        const std::int64_t frameTop = static_cast<std::int64_t>(frame.yoffset) - frame.height + 1;
        const std::int64_t frameRight = static_cast<std::int64_t>(frame.xoffset) + frame.width - 1;
        if (!FitsInt32(frameTop) || !FitsInt32(frameRight))
            return Format("frame %u of direction %d lies outside the coordinate range", f, d);
        frame.box = {frame.xoffset, static_cast<std::int32_t>(frameTop), static_cast<std::int32_t>(frameRight),
                     frame.yoffset};
        left = std::min<std::int64_t>(left, frame.box.left);
        top = std::min<std::int64_t>(top, frame.box.top);
        right = std::max<std::int64_t>(right, frame.box.right);
        bottom = std::max<std::int64_t>(bottom, frame.box.bottom);
    }
    // The optional bytes, stream sizes and streams follow from here, so it is taken only once
    // every frame header has been read.
    dir.dataBitPosition = in.Position();
    // Without frames the box keeps its inverted start values, which have no size to check.
    if (header_.frames_per_dir != 0) {
        const std::int64_t width = right - left + 1;
        const std::int64_t height = bottom - top + 1;
        const std::uint64_t bytes = dir.endOffset - header_.direction_offsets[d];
        // The side tests come first, so the product stays small. A direction of 10000 bytes may
        // span 2560000 pixels, so 1600 x 1600 just passes.
        if (width > DccMaxSide || height > DccMaxSide ||
            static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0)) * static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0)) >
                DccBoxPixels(bytes))
            return Format("the frames of direction %d span %lld x %lld pixels, more than its %llu bytes can describe",
                          d, static_cast<long long>(width), static_cast<long long>(height),
                          static_cast<unsigned long long>(bytes));
    }
    // Within the coordinate range now: the box is at most DccMaxSide across.
    dir.box = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
               static_cast<std::int32_t>(bottom)};
    return {};
}

const Dc6File* DccFile::GetDirectionDc6(int angleSlot) const {
    if (wrapsDc6_) return directionDc6_[0].get();
    // A slot without a direction gives -1, which the range test there turns into null.
    return GetFileDirectionDc6(FileDirectionOf(angleSlot));
}

const Dc6File* DccFile::GetFileDirectionDc6(int fileDirection) const {
    if (wrapsDc6_) return fileDirection == 0 ? directionDc6_[0].get() : nullptr;
    if (fileDirection < 0 || fileDirection >= header_.directions) return nullptr;
    return directionDc6_[fileDirection].get();
}

const DccDirectionRecord& DccFile::Direction(int fileDirection) const {
    return fileDirection >= 0 && fileDirection < header_.directions ? directions_[fileDirection] : EmptyDirection;
}

const DccFrameRecord& DccFile::Frame(int fileDirection, int frame) const {
    if (fileDirection < 0 || fileDirection >= header_.directions || frame < 0 ||
        static_cast<std::uint32_t>(frame) >= header_.frames_per_dir)
        return EmptyFrame;
    // Records lie direction after direction: with 10 frames each, frame 3 of direction 2 is record
    // 23.
    const std::size_t n = static_cast<std::size_t>(fileDirection) * header_.frames_per_dir + frame;
    return n < frames_.size() ? frames_[n] : EmptyFrame;
}

int DccFile::FileDirectionOf(int angleSlot) const {
    // header_.directions is 1 for a wrapped DC6, so the count the order was chosen by is used
    // instead.
    if (wrapsDc6_) return FileDirectionOfSlot(directionOrder_, orderCount_, angleSlot);
    return FileDirectionOfSlot(directionOrder_, header_.directions, angleSlot);
}

// The offsets hold one entry more than there are frames, so entry frame + 1 is the end of the last
// frame too; before any decoding they are empty and the answer is as well. The pixels are a view
// into framePixels_, so don't keep them across another decoding.
DccFramePixels DccFile::FramePixels(int frame) const {
    if (frame < 0 || static_cast<std::size_t>(frame) + 1 >= frameCodeOffsets_.size()) return {};
    const DccFrameRecord& record = Frame(currentDirection_, frame);
    const std::size_t begin = frameCodeOffsets_[frame];
    const std::size_t end = frameCodeOffsets_[frame + 1];
    return {static_cast<int>(record.width), static_cast<int>(record.height),
            std::span<const std::uint8_t>(framePixels_).subspan(begin, end - begin)};
}

const std::string& DccFile::DirectionDamage(int fileDirection) const {
    return fileDirection >= 0 && fileDirection < header_.directions ? directionDamage_[fileDirection] : NoDamage;
}

DccDecodeNotes DccFile::DecodeDirection(int direction, int reload, int isFileDirection) {
    if (wrapsDc6_) return {};
    const int d = isFileDirection ? direction : FileDirectionOf(direction);
    if (d < 0 || d >= header_.directions) return {};
    // Returning here leaves currentDirection_ as it was, so FramePixels may still describe another
    // direction; pass reload to make this one current.
    if (decoded_[d] && !reload) return {};
    return DecodeFileDirection(d);
}

std::string DccFile::Name() const { return path_.empty() ? std::string("(in memory)") : path_; }

// Clearing the counts is what makes the range tests of the lookups refuse every direction; the
// partly filled directions_ entries remain but can't be reached through them.
void DccFile::ReportFile(std::string reason) {
    damage_ = std::move(reason);
    header_.directions = 0;
    header_.frames_per_dir = 0;
    frames_.clear();
    directionOrder_ = nullptr;
    orderCount_ = 0;
}

// Unlike file damage this leaves the counts alone, so the other directions stay usable.
void DccFile::ReportDirection(int d, std::string reason) { directionDamage_[d] = std::move(reason); }

std::optional<Fault> DccFile::FileFault() const {
    if (damage_.empty()) return std::nullopt;
    return Fault{FaultKind::Damaged, "DCC", Name(), damage_};
}

}  // namespace kq
