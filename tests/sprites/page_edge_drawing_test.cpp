// Drawing with the codes, the colour map and the target's rows right against
// an inaccessible page, on every path: a path that reads or writes one byte
// past the end of any of them, or before the start, stops the test with a
// fault, even where nothing read is drawn (the guard-byte tests see only
// what is drawn). The wide paths' tails rely on masked loads and stores
// touching only the bytes they keep; this is where that shows without the
// sanitizers, which cannot run them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dc6_prepared.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/sprites/every_blit_isa.h"
#include "tests/sprites/reference_blitter.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Room for `size` bytes between two inaccessible pages, placed against the
// one after (Last) or the one before (First).
class PageEdge {
public:
    enum Side { First, Last };

    explicit PageEdge(std::size_t size) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        const std::size_t inside = (size + page_ - 1) / page_ * page_;
        length_ = inside + 2 * page_;
        void* at = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return;
        base_ = static_cast<std::uint8_t*>(at);
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + page_ + inside, page_, PROT_NONE);
        first_ = base_ + page_;
        last_ = base_ + page_ + inside - size;
    }
    ~PageEdge() {
        if (base_) munmap(base_, length_);
    }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;

    bool Made() const { return base_ != nullptr; }
    std::uint8_t* At(Side side) const { return side == First ? first_ : last_; }

private:
    std::size_t page_;
    std::size_t length_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* first_ = nullptr;
    std::uint8_t* last_ = nullptr;
};

void ReferenceDraw(const Dc6File& file, DibBitmap& target, int x, PixelRule rule, const Bytes& map,
                   const Bytes& table) {
    if (rule == PixelRule::Index) test::reference::Blit(file, target, 0, x, 0);
    if (rule == PixelRule::Mapped) test::reference::BlitMapped(file, target, 0, x, 0, ColorMap(map.data(), 256));
    if (rule == PixelRule::Blended) test::reference::BlitBlended(file, target, 0, x, 0, BlendTable(table.data(), 65536));
}

class PageEdgeDrawing : public test::EveryBlitIsa {};

// One-row frames of every width up to 150, a run of all of them or runs with
// holes between, their codes against either page, drawn by every rule at
// both depths into a row exactly as wide as the target against either page,
// at the left edge, across it and across the right one; from spans and from
// dense rows. What is drawn is compared with the reference too.
TEST_P(PageEdgeDrawing, TouchesNothingPastTheCodesTheMapOrTheRows) {
    const BlitIsa isa = GetParam();
    Bytes map(256), table(65536);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 29 + 3);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    PageEdge mapEdge(map.size());
    ASSERT_TRUE(mapEdge.Made());
    std::copy(map.begin(), map.end(), mapEdge.At(PageEdge::Last));
    const std::uint8_t* const edgeMap = mapEdge.At(PageEdge::Last);

    for (int width = 1; width <= 150; ++width) {
        for (const bool holes : {false, true}) {
            Bytes pixels(static_cast<std::size_t>(width));
            for (int i = 0; i < width; ++i)
                pixels[i] = holes && i % 7 >= 5 && i != width - 1 ? 0 : static_cast<std::uint8_t>(1 + (i * 5) % 250);
            const Dc6FrameImage image{{pixels, width, 1}, 0, 0};
            const CountedVector<std::uint8_t> built = BuildDc6File(1, 1, std::span(&image, 1));
            const Dc6File file(std::span<const std::uint8_t>(built.data(), built.size()));
            const std::span<const std::uint8_t> fileCodes = file.GetFrameCodes(0);
            PageEdge codesEdge(fileCodes.size());
            ASSERT_TRUE(codesEdge.Made());
            for (const PageEdge::Side codesSide : {PageEdge::First, PageEdge::Last}) {
                std::uint8_t* const codes = codesEdge.At(codesSide);
                std::copy(fileCodes.begin(), fileCodes.end(), codes);
                const std::span<const std::uint8_t> edgeCodes(codes, fileCodes.size());
                const Dc6PreparedFrame spans = PrepareDc6Frame(edgeCodes, 1, Dc6Form::Spans);
                const Dc6PreparedFrame dense = PrepareDc6Frame(edgeCodes, 1, Dc6Form::Dense);
                ASSERT_TRUE(dense.dense) << width;
                for (const int bits : {8, 32}) {
                    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits / 8);
                    PageEdge rowEdge(rowBytes);
                    ASSERT_TRUE(rowEdge.Made());
                    for (const PageEdge::Side rowSide : {PageEdge::First, PageEdge::Last}) {
                        for (const int x : {0, -3, 3}) {
                            for (const PixelRule rule : {PixelRule::Index, PixelRule::Mapped, PixelRule::Blended}) {
                                DibBitmap reference(width, 1, bits);
                                for (std::size_t i = 0; i < rowBytes; ++i)
                                    reference.Bits()[i] = static_cast<std::uint8_t>(i * 3 + 1);
                                const Bytes before(reference.Bits(), reference.Bits() + rowBytes);
                                ReferenceDraw(file, reference, x, rule, map, table);
                                for (const Dc6PreparedFrame* prepared : {&spans, &dense}) {
                                    std::uint8_t* const row = rowEdge.At(rowSide);
                                    std::copy(before.begin(), before.end(), row);
                                    const PixelRows target{row, rowBytes, width, 1, bits, nullptr};
                                    const FrameToDraw frame{width, 1, codes, prepared};
                                    DrawFrame(isa, frame, target, x, 0, rule,
                                              rule == PixelRule::Mapped ? edgeMap : table.data());
                                    ASSERT_TRUE(std::equal(row, row + rowBytes, reference.Bits()))
                                        << "width " << width << (holes ? " with holes" : "") << ", "
                                        << (prepared->dense ? "dense rows" : "spans") << ", rule "
                                        << static_cast<int>(rule) << ", " << bits << " bits, at " << x;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_EVERY_BLIT_ISA(PageEdgeDrawing);

}  // namespace
}  // namespace kq
