// Draws large DC6 frames into an 8-bit bitmap, against a memcpy of the same
// number of bytes, in the same run; prints the ratios of their times. Two
// frames: 10 % of the pixels transparent, scattered; and sprite-like rows,
// runs of about 50 pixels, half of them transparent. Also the mapped blit
// of the first.
//
//   build/release/bench/dc6_blit_bench
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "sprites/span_copy.h"

namespace {

constexpr int Width = 1024, Height = 1024;

// Mostly opaque runs with some transparency, as sprites are.
const kq::Dc6File& Frame() {
    // Both statics are built once, on the first call, and the pixels must come first because the
    // file is made from them. The fixed seed gives the same picture in every run.
    static std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(Width * Height);
        std::uint32_t seed = 7;
        for (auto& x : p) {
            seed = seed * 1103515245 + 12345;
            // One pixel in ten on average is 0, transparent. The others are 1 plus a remainder of
            // 0 to 254, so an opaque pixel can't turn out as 0.
            x = ((seed >> 16) % 10 == 0) ? 0 : static_cast<std::uint8_t>(1 + (seed >> 20) % 255);
        }
        return p;
    }();
    static kq::Dc6File file = [] {
        kq::Dc6FrameImage image{{pixels, Width, Height}, 0, 0};
        // One direction of one frame, so 0 is the only frame index the benchmarks can pass.
        auto bytes = kq::BuildDc6File(1, 1, std::span(&image, 1));
        return kq::Dc6File(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    }();
    return file;
}

// Runs of 30..70 pixels, every other one transparent.
const kq::Dc6File& SpriteFrame() {
    static std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(Width * Height);
        std::uint32_t seed = 11;
        bool opaque = false;
        int left = 0;
        for (auto& x : p) {
            // With left at 0 and opaque false at the start, the first pixel opens an opaque run. A
            // run isn't cut at the end of a row: what is left of it goes on at the start of the
            // next.
            if (left == 0) {
                seed = seed * 1103515245 + 12345;
                // 30 plus a remainder of 0 to 40, which averages 50.
                left = 30 + static_cast<int>((seed >> 16) % 41);
                opaque = !opaque;
            }
            --left;
            seed = seed * 1103515245 + 12345;
            x = opaque ? static_cast<std::uint8_t>(1 + (seed >> 20) % 255) : 0;
        }
        return p;
    }();
    static kq::Dc6File file = [] {
        kq::Dc6FrameImage image{{pixels, Width, Height}, 0, 0};
        auto bytes = kq::BuildDc6File(1, 1, std::span(&image, 1));
        return kq::Dc6File(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    }();
    return file;
}

void BlitSpriteFrame(benchmark::State& state) {
    // Fetched before the loop so that building the picture stays out of the measured time.
    const kq::Dc6File& file = SpriteFrame();
    kq::DibBitmap target(Width, Height, 8);
    for (auto _ : state) {
        kq::BlitDc6Frame(file, target, 0, 0, 0);
        // Makes the bitmap's bits count as used, so the compiler can't drop the drawing.
        benchmark::DoNotOptimize(target.Bits());
    }
}

void BlitFrameMapped(benchmark::State& state) {
    const kq::Dc6File& file = Frame();
    kq::DibBitmap target(Width, Height, 8);
    std::vector<std::uint8_t> map(256);
    // Reverses the palette: 1 becomes 254 and 255 becomes 0. No index maps to itself, so a mapped
    // pixel always differs from its source.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(255 - i);
    for (auto _ : state) {
        kq::BlitDc6FrameMapped(file, target, 0, 0, 0, kq::ColorMap(map.data(), 256));
        benchmark::DoNotOptimize(target.Bits());
    }
}

// The scattered frame with a narrower instruction set than the processor's.
void BlitFrameWith(benchmark::State& state, kq::BlitIsa isa) {
    const kq::Dc6File& file = Frame();
    kq::DibBitmap target(Width, Height, 8);
    for (auto _ : state) {
        kq::BlitDc6FrameWith(isa, file, target, 0, 0, 0);
        benchmark::DoNotOptimize(target.Bits());
    }
}
// BENCHMARK registers a function that takes the state alone, so each instruction set needs a
// wrapper of its own. Both draw the picture BlitFrame draws, which makes the three times directly
// comparable.
void BlitFrameAvx2(benchmark::State& state) { BlitFrameWith(state, kq::BlitIsa::Avx2); }
void BlitFramePlain(benchmark::State& state) { BlitFrameWith(state, kq::BlitIsa::Plain); }

// Names no instruction set and leaves the choice to BlitDc6Frame.
void BlitFrame(benchmark::State& state) {
    const kq::Dc6File& file = Frame();
    kq::DibBitmap target(Width, Height, 8);
    for (auto _ : state) {
        kq::BlitDc6Frame(file, target, 0, 0, 0);
        benchmark::DoNotOptimize(target.Bits());
    }
}

// Copies 1024 x 1024 = 1048576 bytes, one for each pixel of a frame, transparent ones included.
// Both vectors are filled when they are constructed, so their first memory accesses fall outside
// the loop.
void MemcpySameBytes(benchmark::State& state) {
    std::vector<std::uint8_t> from(Width * Height, 1), to(Width * Height);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
}

// Each function's name becomes the benchmark's name, which the rows in main repeat. The shared
// unit keeps the printed times comparable.
BENCHMARK(BlitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitSpriteFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitFrameMapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitFrameAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitFramePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Initialize must come before the run, since it reads the benchmark flags from the command
    // line. The reporter has to outlive the run because the ratios are asked of it afterwards.
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Shows which instruction set was detected, without which the ratios of two machines can't be
    // compared.
    std::printf("\ninstruction set: %s\n",
                kq::DetectedBlitIsa() == kq::BlitIsa::Avx512 ? "AVX-512BW"
                : kq::DetectedBlitIsa() == kq::BlitIsa::Avx2 ? "AVX2"
                                                             : "plain");
    // A name here must equal a registered function's name. A new benchmark needs both its
    // BENCHMARK line and a row to appear in the summary.
    const struct {
        const char* name;
        const char* what;
    } rows[] = {
        {"BlitFrame", "10 % scattered transparency"},
        {"BlitSpriteFrame", "sprite-like runs of ~50, half transparent"},
        {"BlitFrameMapped", "10 % scattered transparency, through a colour map"},
        {"BlitFrameAvx2", "10 % scattered transparency, AVX2 at most"},
        {"BlitFramePlain", "10 % scattered transparency, plain"},
    };
    // A row whose ratio isn't above 0 is left out instead of being printed as a result.
    for (const auto& row : rows)
        if (const double ratio = reporter.Ratio(row.name, "MemcpySameBytes"); ratio > 0)
            std::printf("%d x %d frame, %s: %.2f x the time of a memcpy of its bytes\n", Width, Height, row.what,
                        ratio);
    return 0;
}
