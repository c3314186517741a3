#include "sprites/dc6_prepared.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kq {

namespace {

// Estimated costs, in bytes drawn densely: a span costs as much as this many
// bytes of a dense row besides its own bytes, which cost about half a dense
// byte each; a dense row costs its setup.
constexpr std::uint64_t SpanCost = 24;
constexpr std::uint64_t DenseRowCost = 16;
// Dense rows may take this many bytes per byte of codes, and a little more.
constexpr std::uint64_t DenseBytesPerCode = 8;
constexpr std::uint64_t DenseBytesAlways = 65536;

// An index no span draws, if there is one.
bool FindKey(const Dc6FrameSpans& spans, std::span<const std::uint8_t> codes, std::uint8_t& key) {
    std::array<bool, 256> used{};
    for (const Dc6Span& s : spans.spans)
        for (std::uint32_t i = 0; i < s.length; ++i) used[codes[s.source + i]] = true;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            key = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// Puts the spans (bottom row first, each row left to right) in drawing
// order: by band, bottom band first, then by length class, keeping the order
// of the codes inside each.
void OrderForDrawing(CountedVector<Dc6Span>& spans) {
    std::stable_sort(spans.begin(), spans.end(), [](const Dc6Span& a, const Dc6Span& b) {
        const std::int32_t bandA = a.row / Dc6SpanBandRows, bandB = b.row / Dc6SpanBandRows;
        if (bandA != bandB) return bandA > bandB;
        return Dc6SpanLengthClass(a.length) < Dc6SpanLengthClass(b.length);
    });
}

Dc6PreparedFrame Prepare(std::span<const std::uint8_t> codes, std::int32_t height, Dc6Form form);

}  // namespace

Dc6PreparedFrame PrepareDc6Frame(std::span<const std::uint8_t> codes, std::int32_t height, Dc6Form form) {
    Dc6PreparedFrame out = Prepare(codes, height, form);
    const auto columns = static_cast<std::uint64_t>(out.spans.maxEnd - out.spans.minColumn);
    if (height > 0 && columns > Dc6BandedPixels / static_cast<std::uint64_t>(height)) OrderForDrawing(out.spans.spans);
    return out;
}

namespace {

Dc6PreparedFrame Prepare(std::span<const std::uint8_t> codes, std::int32_t height, Dc6Form form) {
    Dc6PreparedFrame out;
    out.spans = DecodeDc6Spans(codes, height);
    const auto& spans = out.spans.spans;
    if (form == Dc6Form::Spans || spans.empty() || height <= 0) return out;
    // Every row needs a code, and no row may be wider than the memory rule
    // lets all of them be together.
    const std::uint64_t allowed = std::min<std::uint64_t>(DenseBytesPerCode * codes.size() + DenseBytesAlways, 1u << 31);
    if (static_cast<std::uint64_t>(height) > codes.size() ||
        static_cast<std::uint64_t>(out.spans.maxEnd - out.spans.minColumn) > allowed)
        return out;

    // Each row's extent, relative to the smallest column; spans come bottom
    // row first, each row left to right.
    const auto rows = static_cast<std::size_t>(height);
    const std::int64_t first = out.spans.minColumn;
    Dc6DenseRows dense;
    dense.firstColumn = first;
    dense.begin.assign(rows, 0);
    dense.end.assign(rows, 0);
    std::uint64_t opaque = 0;
    for (const Dc6Span& s : spans) {
        const auto r = static_cast<std::size_t>(s.row);
        const auto from = static_cast<std::uint32_t>(s.column - first);
        if (dense.end[r] == dense.begin[r]) dense.begin[r] = from;
        dense.end[r] = from + s.length;
        opaque += s.length;
    }
    std::uint64_t bytes = 0;
    std::uint64_t denseCost = 0;
    dense.start.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        dense.start[r] = bytes;
        const std::uint64_t n = dense.end[r] - dense.begin[r];
        bytes += n;
        if (n) denseCost += n + DenseRowCost;
    }
    if (bytes > allowed) return out;
    if (form == Dc6Form::Cheaper && denseCost >= spans.size() * SpanCost + opaque / 2) return out;
    if (!FindKey(out.spans, codes, dense.key)) return out;

    dense.pixels.assign(bytes, dense.key);
    for (const Dc6Span& s : spans) {
        const auto r = static_cast<std::size_t>(s.row);
        const std::uint64_t at = dense.start[r] + (s.column - first) - dense.begin[r];
        std::memcpy(dense.pixels.data() + at, codes.data() + s.source, s.length);
    }
    out.rows = std::move(dense);
    out.dense = true;
    return out;
}

}  // namespace

}  // namespace kq
