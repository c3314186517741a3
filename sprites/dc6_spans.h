#pragma once
// A DC6 frame's coded rows decoded once into the runs of pixels they draw,
// so that drawing is clipping and copying, without reading codes again.
//
// Each literal run becomes a span: the frame row it lies in (0 the top row),
// its first column (skips and runs may go past the frame's width: the spans
// keep the columns the codes give), where its indexes start in the frame's
// codes, and its length. A run that starts 2^32 - 1 or more columns right of
// the frame's left column is left out: no frame position and target width an
// int can give reach it. Spans come in the order of the codes: bottom row
// first, each row left to right. Decoding follows the codes exactly as
// drawing does: it stops after `height` end-of-row codes, at a 0x00 code or
// where the codes end (a run cut by the end keeps the bytes that are there).
#include <cstdint>
#include <span>

#include "platform/memory.h"

namespace kq {

struct Dc6Span {
    std::int32_t row = 0;
    std::uint32_t column = 0;  // from the frame's left column; may exceed its width
    std::uint32_t source = 0;  // offset in the frame's codes
    std::uint32_t length = 0;  // 1 .. 127
};

// Drawing order (Dc6PreparedFrame): the order of the codes, or, for a frame
// of more than Dc6BandedPixels pixels (rows x the columns its spans cover),
// its rows in bands of Dc6SpanBandRows, the bottom band first, and within a
// band the spans of one length class together (Dc6SpanLengthClass), each
// class in the order of the codes. Copying then branches the same way span
// after span, and a band's target rows stay in the cache while its classes
// are drawn: a 1024 x 1024 frame of sprite runs drew in 82 us instead of 94;
// on frames that fit a core's L2 cache the order of the codes, which writes
// the target from one end to the other, was faster (512 x 512: 15 us against
// 21; AMD EPYC, 512 KiB of L2 a core).
// Either way a span's row tells how far the ones after it can be: none lies
// in a band below its own.
inline constexpr std::int32_t Dc6SpanBandRows = 16;
inline constexpr std::uint64_t Dc6BandedPixels = std::uint64_t{1} << 19;

// The copies branch on these: lengths 1, 2-3, 4-7, 8-15 and 16-31 by
// overlapping pairs of one width, and from 32 on by blocks of 32, the count
// of whole blocks before the last one (n - 1) / 32.
constexpr int Dc6SpanLengthClass(std::uint32_t length) {
    if (length >= 32) return 5 + static_cast<int>((length - 1) / 32);
    int c = 0;
    while (length > 1) {
        length >>= 1;
        ++c;
    }
    return c;
}

struct Dc6FrameSpans {
    CountedVector<Dc6Span> spans;
    // Smallest column and largest column + length over the spans (0 and 0
    // without spans): a frame placed so that both lie inside the target, and
    // all its rows too, needs no clipping.
    std::int64_t minColumn = 0;
    std::int64_t maxEnd = 0;
};

Dc6FrameSpans DecodeDc6Spans(std::span<const std::uint8_t> codes, std::int32_t height);

}  // namespace kq
