// Draws large DC6 frames on every drawing path this processor runs, against
// a memcpy of the same number of bytes, in the same run; prints the ratios of
// their times. Two frames: 10 % of the pixels transparent, scattered; and
// sprite-like rows, runs of about 50 pixels, half of them transparent. Also
// the first through a colour map, and into a 32-bit bitmap (against a memcpy
// of its four bytes a pixel).
//
// Two anchors per depth: one memcpy of the frame's bytes into a buffer of
// their size, and the frame's rows copied one memcpy a row from a bitmap of
// the frame's size into the bitmap drawn into (its stride, its alignment).
// Both copy between buffers at the same offset in their pages, glibc's best
// case: it aligns the destination, so source and destination are then both
// aligned. A frame drawn at any column is not, so a third memcpy, whose
// source is one byte off, is printed beside them (not used for the goals).
// Every benchmark is repeated (9 times unless --benchmark_repetitions says
// otherwise), the repetitions of all of them interleaved in a random order so
// that a change in the machine's load falls on all alike; each time is the
// median of its repetitions. The ratios are given in processor time (of the
// drawing thread) and in time passed. The 1024 x 1024 frames and their
// targets are larger than a core's L2 cache; the 256 x 256 ones (8 bits, no
// map) fit in it. Pin it to one core on a shared machine:
//
//   taskset -c 3 build/release/bench/dc6_blit_bench
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "sprites/blit_isa.h"

namespace {

constexpr int Large = 1024, Small = 256;

kq::Dc6File FileOf(const std::vector<std::uint8_t>& pixels, int side) {
    kq::Dc6FrameImage image{{pixels, side, side}, 0, 0};
    auto bytes = kq::BuildDc6File(1, 1, std::span(&image, 1));
    return kq::Dc6File(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

// Mostly opaque runs with some transparency, as sprites are.
std::vector<std::uint8_t> ScatteredPixels(int side) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(side) * side);
    std::uint32_t seed = 7;
    for (auto& x : p) {
        seed = seed * 1103515245 + 12345;
        x = ((seed >> 16) % 10 == 0) ? 0 : static_cast<std::uint8_t>(1 + (seed >> 20) % 255);
    }
    return p;
}

// Runs of 30..70 pixels, every other one transparent.
std::vector<std::uint8_t> SpritePixels(int side) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(side) * side);
    std::uint32_t seed = 11;
    bool opaque = false;
    int left = 0;
    for (auto& x : p) {
        if (left == 0) {
            seed = seed * 1103515245 + 12345;
            left = 30 + static_cast<int>((seed >> 16) % 41);
            opaque = !opaque;
        }
        --left;
        seed = seed * 1103515245 + 12345;
        x = opaque ? static_cast<std::uint8_t>(1 + (seed >> 20) % 255) : 0;
    }
    return p;
}

const kq::Dc6File& Frame() {
    static kq::Dc6File file = FileOf(ScatteredPixels(Large), Large);
    return file;
}
const kq::Dc6File& SpriteFrame() {
    static kq::Dc6File file = FileOf(SpritePixels(Large), Large);
    return file;
}
const kq::Dc6File& SmallFrame() {
    static kq::Dc6File file = FileOf(ScatteredPixels(Small), Small);
    return file;
}
const kq::Dc6File& SmallSpriteFrame() {
    static kq::Dc6File file = FileOf(SpritePixels(Small), Small);
    return file;
}

enum class Mode { Plain, Mapped, ThirtyTwo };

// One frame drawn on one path, as the default forms would with that path
// chosen; the frame's dense rows or spans are made before the first timing.
void Blit(benchmark::State& state, const kq::Dc6File& file, kq::BlitIsa isa, Mode mode) {
    const kq::Dc6FrameHeader h = file.GetFrameHeader(0);
    kq::DibBitmap target(h.width, h.height, mode == Mode::ThirtyTwo ? 32 : 8);
    std::vector<std::uint8_t> map(256);
    for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(255 - i);
    for (auto _ : state) {
        if (mode == Mode::Mapped) kq::BlitDc6FrameMappedWith(isa, file, target, 0, 0, 0, kq::ColorMap(map.data(), 256));
        else kq::BlitDc6FrameWith(isa, file, target, 0, 0, 0);
        benchmark::DoNotOptimize(target.Bits());
        benchmark::ClobberMemory();
    }
}

void MemcpySameBytes(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The same with the source one byte past its buffer's start: glibc's copy
// aligns its stores, so every load is unaligned and some cross a line.
void MemcpyOffByOne(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes + 1, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data() + 1, to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The frame's rows, one memcpy each, from a bitmap of its size into one like
// the target (its stride, its alignment). The row's length is not known to
// the compiler, so the copy is the library's, as for the anchor above.
void MemcpyRows(benchmark::State& state, int side, int bitsPerPixel) {
    kq::DibBitmap from(side, side, bitsPerPixel), to(side, side, bitsPerPixel);
    from.Fill(1);
    const auto row = static_cast<std::size_t>(side) * static_cast<std::size_t>(bitsPerPixel / 8);
    benchmark::DoNotOptimize(row);
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            std::memcpy(to.Bits() + static_cast<std::size_t>(y) * to.Stride(),
                        from.Bits() + static_cast<std::size_t>(y) * from.Stride(), row);
        benchmark::DoNotOptimize(to.Bits());
        benchmark::ClobberMemory();
    }
}

struct Case {
    const char* frame;
    const char* what;
    const kq::Dc6File& (*file)();
    Mode mode;
    int side;
};

const Case Cases[] = {
    {"Scattered", "10 % scattered holes", Frame, Mode::Plain, Large},
    {"SpriteLike", "sprite-like runs of ~50, half transparent", SpriteFrame, Mode::Plain, Large},
    {"ScatteredMapped", "10 % scattered holes, through a colour map", Frame, Mode::Mapped, Large},
    {"Scattered32", "10 % scattered holes, into 32 bits", Frame, Mode::ThirtyTwo, Large},
    {"Scattered256", "10 % scattered holes", SmallFrame, Mode::Plain, Small},
    {"SpriteLike256", "sprite-like runs of ~50, half transparent", SmallSpriteFrame, Mode::Plain, Small},
};

std::string Name(const Case& c, kq::BlitIsa isa) { return std::string("Blit") + c.frame + "/" + std::string(kq::BlitIsaName(isa)); }

enum class AnchorKind { SameBytes, Rows, OffByOne };

// The anchors of a case: the contiguous memcpy, the row by row one and the
// one whose source is a byte off.
std::string Anchor(const Case& c, AnchorKind kind) {
    const int bytesPerPixel = c.mode == Mode::ThirtyTwo ? 4 : 1;
    const char* name = kind == AnchorKind::Rows ? "MemcpyRows" : kind == AnchorKind::OffByOne ? "MemcpyOffByOne" : "MemcpySameBytes";
    return std::string(name) + "/" + std::to_string(c.side) + "x" + std::to_string(c.side) + "x" +
           std::to_string(bytesPerPixel);
}

std::string LoadAverage() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// What one frame holds once prepared, to set against the caches.
void DescribeFrame(const char* name, const kq::Dc6File& file) {
    const kq::Dc6PreparedFrame& p = file.GetPreparedFrame(0);
    const kq::Dc6FrameHeader h = file.GetFrameHeader(0);
    std::printf("%-14s %d x %d: codes %zu bytes, %zu spans (%zu bytes), %s\n", name, h.width, h.height,
                file.GetFrameCodes(0).size(), p.spans.spans.size(), p.spans.spans.size() * sizeof(kq::Dc6Span),
                p.dense ? ("drawn from dense rows of " + std::to_string(p.rows.pixels.size()) + " bytes").c_str()
                        : "drawn from its spans");
}

}  // namespace

int main(int argc, char** argv) {
    // Every path this processor runs, each frame on each, against memcpys of
    // the frame's bytes at both depths, all in one run.
    for (kq::BlitIsa isa : kq::UsableBlitIsas())
        for (const Case& c : Cases)
            benchmark::RegisterBenchmark(Name(c, isa).c_str(),
                                         [&c, isa](benchmark::State& state) { Blit(state, c.file(), isa, c.mode); })
                ->Unit(benchmark::kMicrosecond);
    for (const auto& [side, bytesPerPixel] : {std::pair{Large, 1}, std::pair{Large, 4}, std::pair{Small, 1}}) {
        const Case anchorCase{"", "", nullptr, bytesPerPixel == 4 ? Mode::ThirtyTwo : Mode::Plain, side};
        const std::size_t bytes = std::size_t{static_cast<std::size_t>(bytesPerPixel)} * side * side;
        benchmark::RegisterBenchmark(Anchor(anchorCase, AnchorKind::SameBytes).c_str(),
                                     [bytes](benchmark::State& state) { MemcpySameBytes(state, bytes); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Anchor(anchorCase, AnchorKind::OffByOne).c_str(),
                                     [bytes](benchmark::State& state) { MemcpyOffByOne(state, bytes); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Anchor(anchorCase, AnchorKind::Rows).c_str(),
                                     [side = side, bytesPerPixel = bytesPerPixel](benchmark::State& state) {
                                         MemcpyRows(state, side, 8 * bytesPerPixel);
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
    // Repetitions, interleaved, reported as their median, unless the command
    // line says otherwise (its flags come after these and win).
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    const std::string loadBefore = LoadAverage();
    benchmark::Initialize(&count, args.data());
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nload average before %s, after %s; L2 cache %ld bytes a core\n", loadBefore.c_str(),
                LoadAverage().c_str(), sysconf(_SC_LEVEL2_CACHE_SIZE));
    DescribeFrame("scattered", Frame());
    DescribeFrame("sprite-like", SpriteFrame());
    DescribeFrame("scattered", SmallFrame());
    DescribeFrame("sprite-like", SmallSpriteFrame());
    std::printf("paths this processor runs:");
    for (kq::BlitIsa isa : kq::UsableBlitIsas()) std::printf(" %s", kq::BlitIsaName(isa).data());
    std::printf("\n");
    std::printf("times against a memcpy of the frame's bytes / against one memcpy a row; processor time "
                "(time passed in brackets)\n");
    for (kq::BlitIsa isa : kq::UsableBlitIsas()) {
        for (const Case& c : Cases) {
            const std::string name = Name(c, isa);
            const std::string same = Anchor(c, AnchorKind::SameBytes), rows = Anchor(c, AnchorKind::Rows);
            if (reporter.Ratio(name, same) > 0)
                std::printf("%-10s %4d x %-4d frame, %s: %.2f x / %.2f x  (%.2f x / %.2f x)\n",
                            kq::BlitIsaName(isa).data(), c.side, c.side, c.what, reporter.CpuRatio(name, same),
                            reporter.CpuRatio(name, rows), reporter.Ratio(name, same), reporter.Ratio(name, rows));
        }
    }
    std::printf("the memcpy of a source one byte off, against the one of the same bytes (processor time):");
    for (const auto& [side, bytesPerPixel] : {std::pair{Large, 1}, std::pair{Large, 4}, std::pair{Small, 1}}) {
        const Case anchorCase{"", "", nullptr, bytesPerPixel == 4 ? Mode::ThirtyTwo : Mode::Plain, side};
        std::printf(" %s %.2f x", Anchor(anchorCase, AnchorKind::OffByOne).c_str(),
                    reporter.CpuRatio(Anchor(anchorCase, AnchorKind::OffByOne), Anchor(anchorCase, AnchorKind::SameBytes)));
    }
    std::printf("\ntimes against the memcpy of a source one byte off (processor time):\n");
    for (kq::BlitIsa isa : kq::UsableBlitIsas()) {
        for (const Case& c : Cases) {
            const std::string name = Name(c, isa), off = Anchor(c, AnchorKind::OffByOne);
            if (reporter.CpuRatio(name, off) > 0)
                std::printf("%-10s %4d x %-4d frame, %s: %.2f x\n", kq::BlitIsaName(isa).data(), c.side, c.side, c.what,
                            reporter.CpuRatio(name, off));
        }
    }
    return 0;
}
