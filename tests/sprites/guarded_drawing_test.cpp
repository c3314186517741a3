// Damaged DC6 files drawn on every path, from their spans and from dense
// rows, into targets with guard bytes around
// them and padding after every row, from codes with guard bytes around them:
// every byte outside the frame's clipped rectangle keeps its value, no guard
// of the codes changes, and every byte inside is what the reference blitter
// draws (so no byte outside the codes is drawn either). This holds without
// the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_file.h"
#include "sprites/dc6_prepared.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/sprites/every_blit_isa.h"
#include "tests/sprites/guarded_rows.h"
#include "tests/sprites/reference_blitter.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GuardedCodes;
using test::GuardedRows;

// GuardedCodes is filled and later checked with this same value; the two uses must agree.
constexpr std::uint8_t CodeGuard = 0xA5;

// An exactly sized counted copy, so a read past the data is caught.
Dc6File FromBytes(const Bytes& bytes) {
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    MemBlock block = AllocBlock(bytes.size());
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    return Dc6File(std::move(block), static_cast<std::uint32_t>(bytes.size()), "mutated.dc6");
}

// Passes on just the table its rule uses, so the Index rule ignores both.
void ReferenceDraw(const Dc6File& file, DibBitmap& target, int frame, int x, int y, PixelRule rule,
                   const Bytes& map, const Bytes& table) {
    if (rule == PixelRule::Index) test::reference::Blit(file, target, frame, x, y);
    if (rule == PixelRule::Mapped) test::reference::BlitMapped(file, target, frame, x, y, ColorMap(map.data(), 256));
    if (rule == PixelRule::Blended)
        test::reference::BlitBlended(file, target, frame, x, y, BlendTable(table.data(), 65536));
}

class MutatedDc6Files : public test::EveryBlitIsa {};

// Each round damages a copy of one good file, then draws every usable frame with three rules, at
// two depths and from up to two prepared forms. Each result is compared with the reference
// blitter's, starting from the same old pixels.
TEST_P(MutatedDc6Files, IndexAndDrawWithinBounds) {
    const BlitIsa isa = GetParam();
    std::vector<Bytes> pictures;
    std::vector<Dc6FrameImage> images;
    std::mt19937 random(4);
    for (int i = 0; i < 4; ++i) {
        Bytes pixels(7 * 5);
        for (auto& p : pixels) p = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random());
        pictures.push_back(std::move(pixels));
    }
    for (int i = 0; i < 4; ++i) images.push_back({{pictures[i], 7, 5}, i - 2, i});
    const CountedVector<std::uint8_t> built = BuildDc6File(2, 2, images);
    const Bytes original(built.begin(), built.end());

    ScopedRecordingMessageBoxes boxes;
    Bytes table(65536), map(256);
    for (auto& t : table) t = static_cast<std::uint8_t>(random());
    for (auto& m : map) m = static_cast<std::uint8_t>(random());
    // Shared by all rounds; the two reference bitmaps are overwritten from `fresh` before each
    // use, so nothing is left over from an earlier draw.
    DibBitmap page(9, 6, 32);
    DibBitmap eight(9, 6, 8), thirtyTwo(9, 6, 32);
    Bytes pattern(4099);
    for (auto& p : pattern) p = static_cast<std::uint8_t>(random());
    int changed = 0;
    int densely = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes = original;
        // One to four edits: a random byte, a flipped bit, a cut, or a byte set to 0x00 or 0xFF.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
                case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
                case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
                // `at` is below the size, so this always shortens the file, down to nothing when
                // it is 0.
                case 2: bytes.resize(at); break;
                default: bytes[at] = (random() % 2) ? 0x00 : 0xFF; break;
            }
            // A further edit would take a remainder by a size of zero.
            if (bytes.empty()) break;
        }
        const Dc6File file = FromBytes(bytes);
        // x runs from -10 to 9 and y from -8 to 7, so a 7 x 5 frame can lie inside the 9 x 6
        // target, across its edges or wholly outside.
        const int x = static_cast<int>(random() % 20) - 10;
        const int y = static_cast<int>(random() % 16) - 8;
        for (int n = 0; n < file.GetFrameCount(); ++n) {
            const Dc6FrameHeader h = file.GetFrameHeader(n);
            // Damage can reach the header, so sizes of zero or less do turn up.
            if (h.width <= 0 || h.height <= 0) continue;
            // Both prepared forms and the draw itself use this guarded copy, which has to live
            // until the last draw of the frame. The reference reads the file's own codes.
            const GuardedCodes codes(file.GetFrameCodes(n), CodeGuard);
            const Dc6PreparedFrame spans = PrepareDc6Frame(codes.Codes(), h.height, Dc6Form::Spans);
            const Dc6PreparedFrame dense = PrepareDc6Frame(codes.Codes(), h.height, Dc6Form::Dense);
            for (const PixelRule rule : {PixelRule::Index, PixelRule::Mapped, PixelRule::Blended}) {
                for (const int bits : {8, 32}) {
                    const GuardedRows fresh(9, 6, bits, 3 + random() % 6, pattern, random());
                    const Bytes& before = fresh.Bytes();
                    DibBitmap& reference = bits == 8 ? eight : thirtyTwo;
                    // Blending and gaps depend on the old pixels, so the reference must start from
                    // the same ones.
                    fresh.CopyPixelsTo(reference);
                    ReferenceDraw(file, reference, n, x, y, rule, map, table);
                    // Guards and padding come from `fresh`, pixels from the reference, so one
                    // comparison covers the whole buffer.
                    GuardedRows expected = fresh;
                    expected.CopyPixelsFrom(reference);
                    for (const Dc6PreparedFrame* prepared : {&spans, &dense}) {
                        // Asking for dense rows does not guarantee them; a frame without them is
                        // left out here and not counted below.
                        if (prepared == &dense && !dense.dense) continue;
                        GuardedRows target = fresh;
                        const FrameToDraw frame{h.width, h.height, codes.Codes().data(), prepared};
                        DrawFrame(isa, frame, target.Rows(), x, y, rule,
                                  rule == PixelRule::Mapped ? map.data() : table.data());
                        // Called only when an assertion fails, which spares the many passing draws
                        // from building the text.
                        const auto where = [&] {
                            return "round " + std::to_string(round) + ", frame " + std::to_string(n) +
                                   (prepared->dense ? " in dense rows" : " in spans") + ", rule " +
                                   std::to_string(static_cast<int>(rule)) + ", " + std::to_string(bits) +
                                   " bits, at " + std::to_string(x) + ", " + std::to_string(y);
                        };
                        const Bytes& now = target.Bytes();
                        const std::size_t size = now.size();
                        // The size itself means that no byte outside was changed.
                        std::size_t outside = size;
                        if (std::memcmp(now.data(), before.data(), size) != 0) {
                            const std::uint8_t* const is = now.data();
                            const std::uint8_t* const was = before.data();
                            // Finds the first changed byte outside the frame. The lower edge is
                            // added in 64 bits because a damaged height can be close to the
                            // largest int, and y + height would overflow.
                            for (std::size_t i = 0; i < size && outside == size; ++i)
                                if (is[i] != was[i] &&
                                    !target.InRectangle(i, y, static_cast<std::int64_t>(y) + h.height, x))
                                    outside = i;
                        }
                        ASSERT_EQ(outside, size) << target.Where(outside) << ", outside the frame, changed: " << where();
                        ASSERT_TRUE(codes.GuardsKept(CodeGuard)) << where();
                        // Both buffers are copies of `fresh` and equally long, as std::mismatch
                        // needs here; a result equal to the size means no difference.
                        const auto differ = std::mismatch(now.begin(), now.end(), expected.Bytes().begin()).first;
                        const auto at = static_cast<std::size_t>(differ - now.begin());
                        ASSERT_EQ(at, size) << target.Where(at) << " is " << int{now[at]} << ", the reference draws "
                                            << int{expected.Bytes()[at]} << ": " << where();
                        // Counts the draws that changed something, for the check after the loop.
                        changed += std::memcmp(now.data(), before.data(), size) != 0;
                        densely += prepared->dense;
                    }
                }
            }
        }
        BlitDc6Page(file, page, 0);
        // Keeps the recorded boxes from piling up over 20000 rounds.
        boxes->Clear();
    }
    // Most damaged files still draw something, or the comparison proves little.
    EXPECT_GT(changed, 40000);
    // Without this, dense rows that were hardly ever built would be skipped above and the test
    // would still pass.
    EXPECT_GT(densely, 40000);
}

// A TEST_P has no cases until it is instantiated; this gives it one for each drawing path.
INSTANTIATE_EVERY_BLIT_ISA(MutatedDc6Files);

}  // namespace
}  // namespace kq
