// The span blitters against the blitters they replace (kept in
// reference_blitter.h): random frames, encoded ones and raw code streams with
// every kind of code, drawn at random places inside, across and far outside
// small targets, in every mode, on both depths, once for every drawing path
// (a path this processor lacks is skipped); every byte of the target must
// agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <tuple>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/dc6_prepared.h"
#include "sprites/dc6_writer.h"
#include "sprites/frame_drawing.h"
#include "sprites/span_copy.h"
#include "tests/sprites/every_blit_isa.h"
#include "tests/sprites/reference_blitter.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One frame: either our encoder's rows of a random picture, or random codes
// (runs cut by the end, skips, runs past the width, 0x00 anywhere).
Bytes RandomFrameFile(std::mt19937& random) {
    const int width = 1 + static_cast<int>(random() % 90);
    const int height = 1 + static_cast<int>(random() % 30);
    if (random() % 2 == 0) {
        const unsigned transparency = random() % 5;
        Bytes pixels(static_cast<std::size_t>(width) * height);
        for (auto& p : pixels) p = random() % 5 < transparency ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
        const Dc6FrameImage image{{pixels, width, height}, 0, 0};
        const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
        return Bytes(built.begin(), built.end());
    }
    Bytes b;
    for (std::uint32_t v : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, 1u, 28u}) Put32(b, v);
    for (std::int32_t v : {0, width, height, 0, 0, 0, 0, 0}) Put32(b, static_cast<std::uint32_t>(v));
    const std::size_t codes = static_cast<std::size_t>(height) + random() % 400;
    for (std::size_t i = 0; i < codes; ++i) {
        const unsigned kind = random() % 16;
        if (kind < 3) b.push_back(Dc6EndOfRow);
        else if (kind < 6) b.push_back(static_cast<std::uint8_t>(0x81 + random() % 127));
        else if (kind == 6 && random() % 8 == 0) b.push_back(Dc6EndOfFrame);
        else b.push_back(static_cast<std::uint8_t>(1 + random() % 127));
    }
    return b;
}

class SpanBlitters : public test::EveryBlitIsa {};

TEST_P(SpanBlitters, DrawEveryByteAsTheReferenceDoes) {
    const BlitIsa isa = GetParam();
    ScopedRecordingMessageBoxes boxes;  // raw codes may leave a frame out
    std::mt19937 random(11);
    Bytes map(256), blend(65536);
    for (auto& m : map) m = static_cast<std::uint8_t>(random());
    for (auto& t : blend) t = static_cast<std::uint8_t>(random());
    const ColorMap colorMap(map.data(), 256);
    const BlendTable blendTable(blend.data(), 65536);
    Bytes palette(1024);
    for (auto& e : palette) e = static_cast<std::uint8_t>(random());
    const PaletteEntries colors(palette.data(), 1024);

    int drawn = 0;
    for (int round = 0; round < 6000; ++round) {
        const Bytes bytes = RandomFrameFile(random);
        const Dc6File file(bytes, "random.dc6");
        const Dc6FrameHeader h = file.GetFrameHeader(0);
        const int bits = random() % 3 == 0 ? 32 : 8;
        const int targetWidth = 1 + static_cast<int>(random() % 70);
        const int targetHeight = 1 + static_cast<int>(random() % 40);
        // Mostly where the frame meets the target, sometimes far off.
        int x = static_cast<int>(random() % (h.width + targetWidth + 20)) - h.width - 10;
        int y = static_cast<int>(random() % (h.height + targetHeight + 20)) - h.height - 10;
        if (random() % 16 == 0) x = static_cast<int>(random());
        if (random() % 16 == 0) y = static_cast<int>(random());
        const int mode = static_cast<int>(random() % 3);

        DibBitmap fresh(targetWidth, targetHeight, bits);
        for (std::uint32_t i = 0; i < fresh.ImageSize(); ++i) fresh.Bits()[i] = static_cast<std::uint8_t>(random());
        const Bytes before(fresh.Bits(), fresh.Bits() + fresh.ImageSize());

        DibBitmap expected(targetWidth, targetHeight, bits);
        std::copy(before.begin(), before.end(), expected.Bits());
        if (mode == 0) test::reference::Blit(file, expected, 0, x, y, colors);
        if (mode == 1) test::reference::BlitMapped(file, expected, 0, x, y, colorMap, colors);
        if (mode == 2) test::reference::BlitBlended(file, expected, 0, x, y, blendTable, colors);
        const Bytes want(expected.Bits(), expected.Bits() + expected.ImageSize());
        drawn += want != before;

        {
            DibBitmap target(targetWidth, targetHeight, bits);
            std::copy(before.begin(), before.end(), target.Bits());
            if (mode == 0) BlitDc6FrameWith(isa, file, target, 0, x, y, colors);
            if (mode == 1) BlitDc6FrameMappedWith(isa, file, target, 0, x, y, colorMap, colors);
            if (mode == 2) BlitDc6FrameBlendedWith(isa, file, target, 0, x, y, blendTable, colors);
            ASSERT_EQ(Bytes(target.Bits(), target.Bits() + target.ImageSize()), want)
                << "round " << round << ", mode " << mode << ", " << bits << " bits, frame " << h.width << " x "
                << h.height << " at " << x << ", " << y;
        }
        // The forms that take the path chosen for the process.
        DibBitmap target(targetWidth, targetHeight, bits);
        std::copy(before.begin(), before.end(), target.Bits());
        if (mode == 0) BlitDc6Frame(file, target, 0, x, y, colors);
        if (mode == 1) BlitDc6FrameMapped(file, target, 0, x, y, colorMap, colors);
        if (mode == 2) BlitDc6FrameBlended(file, target, 0, x, y, blendTable, colors);
        ASSERT_EQ(Bytes(target.Bits(), target.Bits() + target.ImageSize()), want) << "round " << round;
    }
    // Most rounds must draw something, or the comparison proves little.
    EXPECT_GT(drawn, 1500);
}

INSTANTIATE_EVERY_BLIT_ISA(SpanBlitters);

// Each span copy alone, at every length up to two vector widths and more
// (0 too, which decoding never makes), starting at a row's first byte and
// ending at its last, in a row with guard bytes before and after and a
// source with guard bytes around the span's indexes: only the span's bytes
// change, to the indexes or their mapped values.
class SpanCopies : public test::EveryBlitIsa {};

TEST_P(SpanCopies, WriteExactlyTheSpanAtEveryLength) {
    const BlitIsa isa = GetParam();
    constexpr std::size_t Guard = 80;
    constexpr std::int64_t RowWidth = 150;
    Bytes map(256);
    for (std::size_t i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::uint32_t length = 0; length <= 140; ++length) {
        Bytes source(2 * Guard + length, 0xC3);
        for (std::uint32_t i = 0; i < length; ++i) source[Guard + i] = static_cast<std::uint8_t>(1 + i);
        for (const std::int64_t column : {std::int64_t{0}, RowWidth - length, std::int64_t{5}}) {
            for (const bool clip : {false, true}) {
                for (const bool mapped : {false, true}) {
                    Bytes row(2 * Guard + RowWidth, 0x5A);
                    const Dc6Span span{0, static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(Guard), length};
                    SpanDraw draw;
                    draw.spans = std::span(&span, 1);
                    draw.source = source.data();
                    draw.bits = row.data() + Guard;
                    draw.stride = RowWidth;
                    draw.width = RowWidth;
                    draw.height = 1;
                    draw.clip = clip;
                    if (mapped) MapSpans8(isa, draw, map.data());
                    else CopySpans8(isa, draw);
                    Bytes want(2 * Guard + RowWidth, 0x5A);
                    for (std::uint32_t i = 0; i < length; ++i) {
                        const std::uint8_t s = source[Guard + i];
                        want[Guard + static_cast<std::size_t>(column) + i] = mapped ? map[s] : s;
                    }
                    ASSERT_EQ(row, want) << "length " << length << " at column " << column << (clip ? ", clipped" : "")
                                         << (mapped ? ", mapped" : "");
                }
            }
        }
    }
}

INSTANTIATE_EVERY_BLIT_ISA(SpanCopies);

// A picture of `height` rows whose opaque runs and holes take every length
// class (1 to 127 and beyond, cut into codes of at most 127).
Bytes TallPicture(std::mt19937& random, int width, int height) {
    Bytes pixels(static_cast<std::size_t>(width) * height);
    bool opaque = random() % 2 == 0;
    int left = 0;
    for (auto& p : pixels) {
        if (left == 0) {
            static constexpr int Lengths[] = {1, 2, 3, 5, 9, 16, 17, 31, 32, 33, 64, 65, 96, 97, 127, 128, 200};
            left = random() % 4 == 0 ? Lengths[random() % std::size(Lengths)] : 1 + static_cast<int>(random() % 70);
            opaque = !opaque;
        }
        --left;
        p = opaque ? static_cast<std::uint8_t>(1 + random() % 255) : 0;
    }
    return pixels;
}

// Frames of many bands of rows drawn across every edge of the target, above
// it most of all (where drawing stops early), from their spans and from
// their dense rows, by every rule, at both depths: every byte as the
// reference draws it.
class TallFrames : public test::EveryBlitIsa {};

TEST_P(TallFrames, DrawAsTheReferenceDoesAcrossEveryEdge) {
    const BlitIsa isa = GetParam();
    std::mt19937 random(23);
    Bytes map(256), blend(65536);
    for (auto& m : map) m = static_cast<std::uint8_t>(random());
    for (auto& t : blend) t = static_cast<std::uint8_t>(random());
    Bytes palette(1024);
    for (auto& e : palette) e = static_cast<std::uint8_t>(random());
    const PaletteEntries colors(palette.data(), 1024);
    for (int round = 0; round < 64; ++round) {
        // Every 16th frame large enough for its spans to be drawn in bands.
        const bool large = round % 16 == 0;
        const int width = large ? 1100 + static_cast<int>(random() % 100) : 1 + static_cast<int>(random() % 300);
        const int height = large ? 480 + static_cast<int>(random() % 40)
                                 : Dc6SpanBandRows + 1 + static_cast<int>(random() % 90);
        const Bytes pixels = TallPicture(random, width, height);
        const Dc6FrameImage image{{pixels, width, height}, 0, 0};
        const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
        const Dc6File file(Bytes(built.begin(), built.end()), "tall.dc6");
        const std::span<const std::uint8_t> codes = file.GetFrameCodes(0);
        const Dc6PreparedFrame spans = PrepareDc6Frame(codes, height, Dc6Form::Spans);
        const Dc6PreparedFrame dense = PrepareDc6Frame(codes, height, Dc6Form::Dense);
        const int targetWidth = 1 + static_cast<int>(random() % (large ? 1300 : 320));
        const int targetHeight = 1 + static_cast<int>(random() % 60);
        for (int place = 0; place < 12; ++place) {
            // Above the target, every row off to the last one on; then anywhere.
            const int y = place < 6 ? -height + 1 + static_cast<int>(random() % (height + 2)) - 2
                                    : static_cast<int>(random() % (height + targetHeight)) - height;
            const int x = static_cast<int>(random() % (width + targetWidth + 8)) - width - 4;
            const PixelRule rule = static_cast<PixelRule>(random() % 3);
            const int bits = random() % 4 == 0 ? 32 : 8;
            DibBitmap expected(targetWidth, targetHeight, bits);
            for (std::uint32_t i = 0; i < expected.ImageSize(); ++i) expected.Bits()[i] = static_cast<std::uint8_t>(random());
            const Bytes before(expected.Bits(), expected.Bits() + expected.ImageSize());
            if (rule == PixelRule::Index) test::reference::Blit(file, expected, 0, x, y, colors);
            if (rule == PixelRule::Mapped)
                test::reference::BlitMapped(file, expected, 0, x, y, ColorMap(map.data(), 256), colors);
            if (rule == PixelRule::Blended)
                test::reference::BlitBlended(file, expected, 0, x, y, BlendTable(blend.data(), 65536), colors);
            const Bytes want(expected.Bits(), expected.Bits() + expected.ImageSize());
            for (const Dc6PreparedFrame* prepared : {&spans, &dense}) {
                if (prepared == &dense && !dense.dense) continue;
                DibBitmap target(targetWidth, targetHeight, bits);
                std::copy(before.begin(), before.end(), target.Bits());
                const FrameToDraw frame{width, height, codes.data(), prepared};
                DrawFrame(isa, frame, RowsOf(target, colors), x, y, rule,
                          rule == PixelRule::Mapped ? map.data() : blend.data());
                ASSERT_EQ(Bytes(target.Bits(), target.Bits() + target.ImageSize()), want)
                    << "round " << round << ", " << (prepared->dense ? "dense rows" : "spans") << ", rule "
                    << static_cast<int>(rule) << ", " << bits << " bits, frame " << width << " x " << height
                    << " at " << x << ", " << y << " in " << targetWidth << " x " << targetHeight;
            }
        }
    }
}

INSTANTIATE_EVERY_BLIT_ISA(TallFrames);

// Prepared spans are the decoded ones in drawing order: a frame of more than
// Dc6BandedPixels pixels by bands of rows, the bottom band first, then by
// length class, in the order of the codes within each; a smaller one in the
// order of the codes. Drawing a frame placed above the target stops on that
// order.
TEST(Dc6Spans, PreparedInBandsThenLengthClassesWhenLarge) {
    std::mt19937 random(5);
    for (int round = 0; round < 24; ++round) {
        const bool large = round % 3 == 0;
        const int width = large ? 1100 + static_cast<int>(random() % 330) : 1 + static_cast<int>(random() % 400);
        const int height = large ? 510 + static_cast<int>(random() % 30) : 1 + static_cast<int>(random() % 120);
        const Bytes pixels = TallPicture(random, width, height);
        const Dc6FrameImage image{{pixels, width, height}, 0, 0};
        const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
        const Dc6File file(Bytes(built.begin(), built.end()), "tall.dc6");
        const Dc6FrameSpans decoded = DecodeDc6Spans(file.GetFrameCodes(0), height);
        const Dc6PreparedFrame prepared = PrepareDc6Frame(file.GetFrameCodes(0), height, Dc6Form::Spans);
        const auto key = [](const Dc6Span& s) {
            return std::tuple(-(s.row / Dc6SpanBandRows), Dc6SpanLengthClass(s.length));
        };
        std::vector<Dc6Span> want(decoded.spans.begin(), decoded.spans.end());
        const auto covered = static_cast<std::uint64_t>(decoded.maxEnd - decoded.minColumn) * height;
        ASSERT_EQ(covered > Dc6BandedPixels, large) << width << " x " << height;
        if (large)
            std::stable_sort(want.begin(), want.end(), [&](const Dc6Span& a, const Dc6Span& b) { return key(a) < key(b); });
        ASSERT_EQ(prepared.spans.spans.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Dc6Span& s = prepared.spans.spans[i];
            ASSERT_TRUE(s.row == want[i].row && s.column == want[i].column && s.source == want[i].source &&
                        s.length == want[i].length)
                << "span " << i << " of round " << round;
        }
        EXPECT_EQ(prepared.spans.minColumn, decoded.minColumn);
        EXPECT_EQ(prepared.spans.maxEnd, decoded.maxEnd);
    }
}

TEST(Dc6Spans, LengthClassesFollowTheCopiesBranches) {
    struct Case {
        std::uint32_t length;
        int lengthClass;
    };
    for (const Case c : {Case{1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {15, 3}, {16, 4}, {31, 4}, {32, 5},
                         {33, 6}, {64, 6}, {65, 7}, {96, 7}, {97, 8}, {127, 8}})
        EXPECT_EQ(Dc6SpanLengthClass(c.length), c.lengthClass) << c.length;
}

// Spans keep what the codes say, also past the frame's width and where the
// codes end inside a run.
TEST(Dc6Spans, DecodeRowsBottomFirstWithTheirColumns) {
    const std::uint8_t codes[] = {0x82, 0x02, 7, 8, 0x80, 0x05, 1, 2, 3, 4, 5, 0x81, 0x03, 9, 9};
    const Dc6FrameSpans spans = DecodeDc6Spans(codes, 2);
    ASSERT_EQ(spans.spans.size(), 3u);
    const auto same = [](const Dc6Span& a, Dc6Span b) {
        return a.row == b.row && a.column == b.column && a.source == b.source && a.length == b.length;
    };
    EXPECT_TRUE(same(spans.spans[0], {1, 2, 2, 2}));
    EXPECT_TRUE(same(spans.spans[1], {0, 0, 6, 5}));
    EXPECT_TRUE(same(spans.spans[2], {0, 6, 13, 2}));  // cut by the end of the codes
    EXPECT_EQ(spans.minColumn, 0);
    EXPECT_EQ(spans.maxEnd, 8);
    EXPECT_TRUE(DecodeDc6Spans(codes, 0).spans.empty());
}

}  // namespace
}  // namespace kq
