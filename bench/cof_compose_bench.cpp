// Composes one frame of a 16-layer COF in each of 8 directions, against
// drawing the same 16 DC6 frames one by one at the same places, in the same
// run; prints the ratio of their times.
//
//   build/bench/bench/cof_compose_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "bench/ratio_reporter.h"
#include "sprites/cof_file.h"
#include "sprites/dc6_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/support/cof_builder.h"
#include "tests/support/locator_files.h"

namespace {

// Times two ways of drawing the same sprites and prints their ratio. One shared fixture generates
// the DC6 components, writes them to a temporary folder and loads them twice: through the COF, and
// as separate DC6 objects for the baseline. Both benchmarks fetch that fixture before their timed
// loops, so building it is not measured, and one iteration of either covers all the directions.
constexpr int Directions = 8, Side = 64;
constexpr const char* CofPath = "data\\global\\chars\\BB\\COF\\BBNUHTH.cof";

// 16 components of 8 directions, one frame each: mostly opaque runs.
struct Creature {
    std::filesystem::path folder;
    std::vector<std::uint8_t> cofBytes;
    std::vector<std::unique_ptr<kq::Dc6File>> layers;  // the same files, read directly
    std::unique_ptr<kq::CofFile> cof;

    Creature() {
        // The process id gives concurrent runs separate folders.
        folder = std::filesystem::temp_directory_path() / ("cof-bench-" + std::to_string(::getpid()));
        kq::test::CofSpec layout;
        layout.directions = Directions;
        layout.frames = 1;
        for (int k = 0; k < kq::CofComponentCount; ++k) {
            layout.layers.push_back({k});
            std::vector<std::uint8_t> pixels(Side * Side);
            std::uint32_t seed = 11 + k;
            for (auto& p : pixels) {
                seed = seed * 1103515245 + 12345;
                // About one pixel in six becomes a 0 hole; the others get 1 to 255, so 0 comes
                // from nowhere else. The seed depends only on k, which makes the pixels the same
                // in every run.
                p = (seed >> 16) % 6 == 0 ? 0 : static_cast<std::uint8_t>(1 + (seed >> 20) % 255);
            }
            std::vector<kq::Dc6FrameImage> frames;
            // The directions share the layer's pixels and differ only in the left offset: for k =
            // 3 it runs from -29 to -22.
            for (int d = 0; d < Directions; ++d) frames.push_back({{pixels, Side, Side}, d - 32 + k, 16 + k});
            const kq::CountedVector<std::uint8_t> dc6 = kq::BuildDc6File(Directions, 1, frames);
            const std::string code(kq::ComponentCode(k));
            const std::filesystem::path file =
                folder / "data/global/chars/BB" / code / ("BB" + code + "LitNUHTH.DC6");
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(dc6.data()),
                                                        static_cast<std::streamsize>(dc6.size()));
            layers.push_back(std::make_unique<kq::Dc6File>(std::span<const std::uint8_t>(dc6.data(), dc6.size())));
        }
        cofBytes = kq::test::BuildCof(layout);
        // The component files lie under folder at relative paths, so the working directory must
        // change before LoadComponents.
        std::filesystem::current_path(folder);
        kq::UseLocalFiles = 1;
        cof = std::make_unique<kq::CofFile>(CofPath, cofBytes.data(), static_cast<std::uint32_t>(cofBytes.size()));
        kq::CofVariants variants;
        // Matches the "Lit" in the file names written above.
        variants.fill("Lit");
        cof->LoadComponents(variants, kq::test::LocatorFiles());
    }
    ~Creature() {
        std::error_code error;
        // Leaves the folder before deleting it. The error_code overloads keep a failed cleanup
        // from throwing out of the destructor.
        std::filesystem::current_path(folder.parent_path(), error);
        std::filesystem::remove_all(folder, error);
    }
};

Creature& TheCreature() {
    static Creature creature;
    return creature;
}

// File direction for each drawing direction. With one frame per direction it is also the DC6 frame
// index: direction 2 draws frame 5.
constexpr int FileDirectionOf[Directions] = {4, 0, 5, 1, 6, 2, 7, 3};

void ComposeCofFrame(benchmark::State& state) {
    Creature& c = TheCreature();
    kq::DibBitmap target(160, 160, 8);
    for (auto _ : state)
        for (int d = 0; d < Directions; ++d) {
            // Selecting the direction is part of the timed work.
            c.cof->SetCofDirection(d, 0);
            c.cof->DrawCofFrame(target, d, 0, 80, 80, kq::DrawingColors{});
            benchmark::DoNotOptimize(target.Bits());
        }
}

void DrawLayersAsDc6Frames(benchmark::State& state) {
    Creature& c = TheCreature();
    kq::DibBitmap target(160, 160, 8);
    for (auto _ : state)
        for (int d = 0; d < Directions; ++d) {
            const int frame = FileDirectionOf[d];
            for (const auto& layer : c.layers) {
                const kq::Dc6FrameHeader h = layer->GetFrameHeader(frame);
                // The vertical offset marks the frame's bottom edge, hence the subtracted height.
                // For d = 0, k = 0 the corner is x = 80 - 32 = 48, y = 80 + 16 - 64 = 32.
                kq::BlitDc6Frame(*layer, target, frame, 80 + h.left, 80 + h.top - h.height);
            }
            benchmark::DoNotOptimize(target.Bits());
        }
}

BENCHMARK(ComposeCofFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawLayersAsDc6Frames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // These strings must match the function names registered above.
    const double ratio = kq::bench::RunAndCompare(argc, argv, "ComposeCofFrame", "DrawLayersAsDc6Frames");
    std::printf("Composing a 16-layer COF frame in 8 directions takes %.2f times as long as drawing its 16 DC6 frames\n",
                ratio);
    return 0;
}
