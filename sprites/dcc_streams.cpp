#include "sprites/dcc_streams.h"

#include <algorithm>
#include <cstdio>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"
#include "sprites/dcc_bit_reader.h"

namespace kq {

namespace {

constexpr int PixelValueBits = 256;
constexpr int StreamSizeBits = 20;

Fault DccDamage(std::string detail) { return Fault{FaultKind::Damaged, "DCC", {}, std::move(detail)}; }

// The optional bytes skipped and the stream sizes read, in stream order, by
// a reader over the bits after the frame headers.
void ReadStreamSizes(DccBitReader& head, const DccDirectionRecord& dir, DccStreams& out) {
    if (dir.optionalDataSum != 0) {
        head.AlignToByte();
        // Checked by the caller against what is left; a reader past its end
        // reads 0 from here on.
        if (dir.optionalDataSum > head.Remaining() / 8) head.Skip(head.Remaining() + 1);
        else head.Skip(dir.optionalDataSum * 8);
    }
    if (dir.compression_flag & 2) out.EqualCellsBitstreamSize = head.Bits(StreamSizeBits);
    out.PixelMaskBitstreamSize = head.Bits(StreamSizeBits);
    if (dir.compression_flag & 1) {
        out.EncodingTypeBitstreamSize = head.Bits(StreamSizeBits);
        out.RawPixelCodesBitstreamSize = head.Bits(StreamSizeBits);
    }
}

// Bit i of `size` bits from bit `start` lands on bit i mod 32; bits past the
// bytes are 0.
std::uint32_t FoldBits(std::span<const std::uint8_t> data, std::uint64_t start, std::uint64_t size) {
    const std::uint64_t held = static_cast<std::uint64_t>(data.size()) * 8;
    if (start >= held) return 0;
    const std::uint64_t end = std::min(start + size, held);
    std::uint32_t value = 0;
    // 32 bits at a time while whole words are left, one by one after.
    DccBitReader in(data, start, end);
    std::uint64_t done = 0;
    for (; end - start - done >= 32; done += 32) value |= in.Bits(32);
    const auto rest = static_cast<int>(end - start - done);
    if (rest > 0) value |= in.Bits(rest);
    return value;
}

}  // namespace

Result<DccStreamPlacement> PlaceDccStreams(std::span<const std::uint8_t> data, const DccDirectionRecord& dir,
                                           int d) {
    DccStreamPlacement placed;
    DccStreams& s = placed.streams;
    const std::uint64_t end = static_cast<std::uint64_t>(dir.endOffset) * 8;
    DccBitReader head(data, dir.dataBitPosition, end);
    if (dir.optionalDataSum != 0) {
        DccBitReader aligned = head;
        aligned.AlignToByte();
        if (dir.optionalDataSum > aligned.Remaining() / 8)
            return DccDamage(FaultDetail("the %llu optional bytes of direction %d run past its bytes",
                                      static_cast<unsigned long long>(dir.optionalDataSum), d));
    }
    ReadStreamSizes(head, dir, s);
    int valueCount = 0;
    for (int i = 0; i < PixelValueBits; ++i)
        if (head.Bit()) placed.pixelValues[valueCount++] = static_cast<std::uint8_t>(i);
    if (!head.Ok()) return DccDamage(FaultDetail("the stream sizes and pixel values of direction %d run past its bytes", d));

    // The streams follow one another; the displacements run to the end.
    std::uint64_t position = head.Position();
    auto place = [&](std::uint64_t& start, std::uint32_t size) {
        start = position;
        position += size;
        return position <= end;
    };
    const bool equalCells = (dir.compression_flag & 2) != 0;
    const bool encodingType = (dir.compression_flag & 1) != 0;
    if (equalCells && !place(s.equalCellsStart, s.EqualCellsBitstreamSize))
        return DccDamage(FaultDetail("the EqualCells stream of direction %d runs past its bytes", d));
    if (!place(s.pixelMaskStart, s.PixelMaskBitstreamSize))
        return DccDamage(FaultDetail("the PixelMask stream of direction %d runs past its bytes", d));
    if (encodingType && !place(s.encodingTypeStart, s.EncodingTypeBitstreamSize))
        return DccDamage(FaultDetail("the EncodingType stream of direction %d runs past its bytes", d));
    if (encodingType && !place(s.rawPixelCodesStart, s.RawPixelCodesBitstreamSize))
        return DccDamage(FaultDetail("the RawPixelCodes stream of direction %d runs past its bytes", d));
    s.pixelCodeDisplacementStart = position;
    s.pixelCodeDisplacementEnd = end;
    return placed;
}

std::vector<DccStreamSummary> DccFile::StreamSummaries(int fileDirection) const {
    std::vector<DccStreamSummary> out;
    if (wrapsDc6_ || fileDirection < 0 || fileDirection >= header_.directions) return out;
    const DccDirectionRecord& dir = directions_[fileDirection];
    // Read over the whole file, not only the direction's bytes, so that even
    // a damaged direction shows what its streams claim.
    DccBitReader head(data_, dir.dataBitPosition, static_cast<std::uint64_t>(data_.size()) * 8);
    DccStreams sizes;
    ReadStreamSizes(head, dir, sizes);
    std::uint64_t position = dir.dataBitPosition;
    if (dir.optionalDataSum != 0) position = (position + 7) / 8 * 8 + dir.optionalDataSum * 8;
    if (dir.compression_flag & 2) out.push_back({"EqualCells", sizes.EqualCellsBitstreamSize});
    out.push_back({"PixelMask", sizes.PixelMaskBitstreamSize});
    if (dir.compression_flag & 1) {
        out.push_back({"EncodingType", sizes.EncodingTypeBitstreamSize});
        out.push_back({"RawPixelCodes", sizes.RawPixelCodesBitstreamSize});
    }
    position += StreamSizeBits * out.size() + PixelValueBits;
    for (DccStreamSummary& stream : out) {
        stream.folded = FoldBits(data_, position, stream.size);
        position += stream.size;
    }
    return out;
}

}  // namespace kq
