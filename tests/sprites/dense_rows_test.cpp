// Dense rows: what they hold, when a frame gets them, and drawing them on
// every path at every row length around the block widths, at both edges of a
// target with guard bytes around it.
#include "sprites/dc6_prepared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/frame_drawing.h"
#include "tests/sprites/every_blit_isa.h"
#include "tests/sprites/guarded_rows.h"
#include "tests/sprites/reference_blitter.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Row(std::initializer_list<std::uint8_t> codes) { return Bytes(codes); }

TEST(Dc6Prepared, DenseRowsHoldEachRowFromItsFirstToItsLastDrawnColumn) {
    // Bottom row: columns 2, 3 are 7, 8. Top row: column 1 is index 0 (drawn),
    // column 5 is 9.
    const Bytes codes = Row({0x82, 0x02, 7, 8, 0x80, 0x81, 0x01, 0, 0x83, 0x01, 9, 0x80});
    const Dc6PreparedFrame frame = PrepareDc6Frame(codes, 2, Dc6Form::Dense);
    ASSERT_TRUE(frame.dense);
    const Dc6DenseRows& rows = frame.rows;
    EXPECT_EQ(rows.key, 1);  // the first index no pixel has
    EXPECT_EQ(rows.firstColumn, 1);
    EXPECT_EQ(rows.begin, (CountedVector<std::uint32_t>{0, 1}));
    EXPECT_EQ(rows.end, (CountedVector<std::uint32_t>{5, 3}));
    EXPECT_EQ(rows.start, (CountedVector<std::uint64_t>{0, 5}));
    EXPECT_EQ(rows.pixels, (CountedVector<std::uint8_t>{0, 1, 1, 1, 9, 7, 8}));
    EXPECT_EQ(frame.spans.spans.size(), 3u);
    EXPECT_FALSE(PrepareDc6Frame(codes, 2, Dc6Form::Spans).dense);
}

TEST(Dc6Prepared, FramesWithoutAKeyOrTooWideForTheirCodesKeepOnlySpans) {
    Bytes every = {0x7F};
    for (int i = 0; i < 127; ++i) every.push_back(static_cast<std::uint8_t>(i));
    every.push_back(0x7F);
    for (int i = 127; i < 254; ++i) every.push_back(static_cast<std::uint8_t>(i));
    every.insert(every.end(), {0x02, 254, 255, 0x80});
    EXPECT_FALSE(PrepareDc6Frame(every, 1, Dc6Form::Dense).dense);  // all 256 indexes drawn
    every.back() = 0x80;
    every[every.size() - 2] = 7;  // 255 no longer drawn
    EXPECT_TRUE(PrepareDc6Frame(every, 1, Dc6Form::Dense).dense);

    // Two pixels 100 000 columns apart: rows that wide would take far more
    // memory than the codes justify.
    Bytes wide = {0x01, 5};
    for (int i = 0; i < 100000 / 127; ++i) wide.push_back(0xFF);
    wide.insert(wide.end(), {0x01, 6, 0x80});
    EXPECT_FALSE(PrepareDc6Frame(wide, 1, Dc6Form::Dense).dense);
    EXPECT_EQ(PrepareDc6Frame(wide, 1, Dc6Form::Dense).spans.spans.size(), 2u);
}

TEST(Dc6Prepared, TheCheaperFormIsDenseForSmallHolesAndSpansForWideOnes) {
    Bytes scattered, sprite;
    for (int run = 0; run < 20; ++run) {
        scattered.insert(scattered.end(), {0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x81});
        sprite.push_back(0x32);
        for (int i = 0; i < 0x32; ++i) sprite.push_back(static_cast<std::uint8_t>(1 + i));
        sprite.push_back(0x80 + 50);
    }
    scattered.push_back(0x80);
    sprite.push_back(0x80);
    EXPECT_TRUE(PrepareDc6Frame(scattered, 1).dense);
    EXPECT_FALSE(PrepareDc6Frame(sprite, 1).dense);
}

class DenseRows : public test::EveryBlitIsa {};

// One row of n pixels, its first and last drawn and every fifth between them
// a hole, drawn from dense rows with each pixel rule on both depths, placed at
// the target's left edge, at its right edge and across each.
TEST_P(DenseRows, DrawExactlyTheRowAtEveryLength) {
    const BlitIsa isa = GetParam();
    constexpr int TargetWidth = 160;
    Bytes map(256), pattern(1031);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    for (int n = 1; n <= 150; ++n) {
        Bytes pixels(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) pixels[i] = (i % 5 == 3 && i != n - 1) ? 0 : static_cast<std::uint8_t>(1 + i % 250);
        const Dc6FrameImage image{{pixels, n, 1}, 0, 0};
        const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
        const Dc6File file(std::span<const std::uint8_t>(built.data(), built.size()));
        const Dc6PreparedFrame dense = PrepareDc6Frame(file.GetFrameCodes(0), 1, Dc6Form::Dense);
        ASSERT_TRUE(dense.dense) << n;
        const FrameToDraw frame{n, 1, file.GetFrameCodes(0).data(), &dense};
        for (const int x : {0, TargetWidth - n, -3, TargetWidth - n + 3}) {
            for (const PixelRule rule : {PixelRule::Index, PixelRule::Mapped}) {
                for (const int bits : {8, 32}) {
                    const test::GuardedRows fresh(TargetWidth, 2, bits, 5, pattern, static_cast<std::size_t>(n + x));
                    DibBitmap reference(TargetWidth, 2, bits);
                    fresh.CopyPixelsTo(reference);
                    if (rule == PixelRule::Index) test::reference::Blit(file, reference, 0, x, 1);
                    else test::reference::BlitMapped(file, reference, 0, x, 1, ColorMap(map.data(), 256));
                    test::GuardedRows expected = fresh, target = fresh;
                    expected.CopyPixelsFrom(reference);
                    DrawFrame(isa, frame, target.Rows(), x, 1, rule, map.data());
                    const auto differ = std::mismatch(target.Bytes().begin(), target.Bytes().end(),
                                                      expected.Bytes().begin()).first;
                    const auto at = static_cast<std::size_t>(differ - target.Bytes().begin());
                    ASSERT_EQ(at, target.Bytes().size())
                        << target.Where(at) << " differs: row of " << n << " at " << x << ", rule "
                        << static_cast<int>(rule) << ", " << bits << " bits";
                }
            }
        }
    }
}

INSTANTIATE_EVERY_BLIT_ISA(DenseRows);

}  // namespace
}  // namespace kq
