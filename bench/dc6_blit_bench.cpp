// Draws large DC6 frames on every drawing path this processor runs, against
// a memcpy of the same number of bytes, in the same run; prints the ratios of
// their times. Two frames: 10 % of the pixels transparent, scattered; and
// sprite-like rows, runs of about 50 pixels, half of them transparent. Also
// the first through a colour map, and into a 32-bit bitmap (against a memcpy
// of its four bytes a pixel).
//
//   build/release/bench/dc6_blit_bench
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "sprites/blit_isa.h"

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

// Runs of 30..70 pixels, every other one transparent.
const kq::Dc6File& SpriteFrame() {
    static std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(Width * Height);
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
    }();
    static kq::Dc6File file = [] {
        kq::Dc6FrameImage image{{pixels, Width, Height}, 0, 0};
        auto bytes = kq::BuildDc6File(1, 1, std::span(&image, 1));
        return kq::Dc6File(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    }();
    return file;
}

enum class Mode { Plain, Mapped, ThirtyTwo };

// One frame drawn on one path, as the default forms would with that path
// chosen; the frame's dense rows or spans are made before the first timing.
void Blit(benchmark::State& state, const kq::Dc6File& file, kq::BlitIsa isa, Mode mode) {
    kq::DibBitmap target(Width, Height, mode == Mode::ThirtyTwo ? 32 : 8);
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

struct Case {
    const char* frame;
    const char* what;
    const kq::Dc6File& (*file)();
    Mode mode;
};

const Case Cases[] = {
    {"Scattered", "10 % scattered holes", Frame, Mode::Plain},
    {"SpriteLike", "sprite-like runs of ~50, half transparent", SpriteFrame, Mode::Plain},
    {"ScatteredMapped", "10 % scattered holes, through a colour map", Frame, Mode::Mapped},
    {"Scattered32", "10 % scattered holes, into 32 bits", Frame, Mode::ThirtyTwo},
};

std::string Name(const Case& c, kq::BlitIsa isa) { return std::string("Blit") + c.frame + "/" + std::string(kq::BlitIsaName(isa)); }

}  // namespace

int main(int argc, char** argv) {
    // Every path this processor runs, each frame on each, against memcpys of
    // the frame's bytes at both depths, all in one run.
    for (kq::BlitIsa isa : kq::UsableBlitIsas())
        for (const Case& c : Cases)
            benchmark::RegisterBenchmark(Name(c, isa).c_str(),
                                         [&c, isa](benchmark::State& state) { Blit(state, c.file(), isa, c.mode); })
                ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MemcpySameBytes", [](benchmark::State& state) {
        MemcpySameBytes(state, std::size_t{Width} * Height);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MemcpySameBytes32", [](benchmark::State& state) {
        MemcpySameBytes(state, std::size_t{4} * Width * Height);
    })->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\npaths this processor runs:");
    for (kq::BlitIsa isa : kq::UsableBlitIsas()) std::printf(" %s", kq::BlitIsaName(isa).data());
    std::printf("\n");
    for (kq::BlitIsa isa : kq::UsableBlitIsas()) {
        for (const Case& c : Cases) {
            const char* anchor = c.mode == Mode::ThirtyTwo ? "MemcpySameBytes32" : "MemcpySameBytes";
            if (const double ratio = reporter.Ratio(Name(c, isa), anchor); ratio > 0)
                std::printf("%-10s %d x %d frame, %s: %.2f x the time of a memcpy of its bytes\n",
                            kq::BlitIsaName(isa).data(), Width, Height, c.what, ratio);
        }
    }
    return 0;
}
