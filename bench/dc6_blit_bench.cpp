// Draws a large DC6 frame into an 8-bit bitmap, against a memcpy of the same
// number of bytes, in the same run; prints the ratio of their times.
//
//   build/bench/bench/dc6_blit_bench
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

namespace {

constexpr int Width = 1024, Height = 1024;

// Mostly opaque runs with some transparency, as sprites are.
const kq::Dc6File& Frame() {
    static std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(Width * Height);
        std::uint32_t seed = 7;
        for (auto& x : p) {
            seed = seed * 1103515245 + 12345;
            x = ((seed >> 16) % 10 == 0) ? 0 : static_cast<std::uint8_t>(1 + (seed >> 20) % 255);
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

void BlitFrame(benchmark::State& state) {
    const kq::Dc6File& file = Frame();
    kq::DibBitmap target(Width, Height, 8);
    for (auto _ : state) {
        kq::BlitDc6Frame(file, target, 0, 0, 0);
        benchmark::DoNotOptimize(target.Bits());
    }
}

void MemcpySameBytes(benchmark::State& state) {
    std::vector<std::uint8_t> from(Width * Height, 1), to(Width * Height);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
}

BENCHMARK(BlitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    double ratio = kq::bench::RunAndCompare(argc, argv, "BlitFrame", "MemcpySameBytes");
    if (ratio > 0)
        std::printf("\n%d x %d frame: BlitDc6Frame takes %.1f x the time of a memcpy of its bytes\n", Width, Height,
                    ratio);
    return 0;
}
