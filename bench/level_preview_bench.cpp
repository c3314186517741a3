// The level preview's frame while it scrolls, against a memcpy of one
// 640 x 480 frame (the goal: within 5 times); building every tile surface of
// the demo's largest level; drawing that whole level once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/ratio_reporter.h"
#include "level/ds1_file.h"
#include "viewers/level_view.h"
#include "platform/headless/headless_windows.h"
#include "tools/demo/demo_content.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace {

using namespace kq;

// The frame only needs a viewer to be there.
class NoViewer : public Viewer {
public:
    // Each bound is 0 and DrawFrame paints nothing, so the viewer adds no drawing of its own to
    // the frames that are timed.
    NoViewer() : Viewer(nullptr, "bench.ds1", nullptr, 0) {}
    void ComputeBounds(int) override {}
    void DrawFrame(DeviceContext&, DibBitmap&, int, int, int, int) override {}
    int GetBoundsLeft() override { return 0; }
    int GetBoundsTop() override { return 0; }
    int GetBoundsRight() override { return 0; }
    int GetBoundsBottom() override { return 0; }
    int GetFrameLeft(int) override { return 0; }
    int GetFrameTop(int) override { return 0; }
    int GetFrameRight(int) override { return 0; }
    int GetFrameBottom(int) override { return 0; }
};

// The demo's largest level with its three tile files.
std::unique_ptr<Ds1File> Square() {
    const demo::Bytes map = demo::MakeTownSquareDs1();
    auto level = std::make_unique<Ds1File>("square.ds1", map);
    std::vector<std::unique_ptr<Dt1File>> files;
    files.push_back(std::make_unique<Dt1File>("floor.dt1", demo::MakeTownFloorDt1()));
    files.push_back(std::make_unique<Dt1File>("walls.dt1", demo::MakeTownWallsDt1()));
    files.push_back(std::make_unique<Dt1File>("trees.dt1", demo::MakeTownTreesDt1()));
    // The vector has to be moved, as unique_ptr cannot be copied; `files` is not to be used after
    // this.
    level->SetTileFiles(std::move(files));
    return level;
}

void IncrementalPreviewFrame(benchmark::State& state) {
    // Declared first and so destroyed last, after the view and the bitmap.
    HeadlessWindows windows;
    const auto level = Square();
    NoViewer viewer;
    LevelView view(nullptr);
    view.viewer = &viewer;
    AddLevelSurfaces(view, *level, [](int) {});
    // The memcpy in the loop writes ImageSize() bytes of the frame here, so the screen must be no
    // smaller than the frame in size and depth.
    DibBitmap screen(LevelViewWidth, LevelViewHeight, 32);
    // The pan lives outside the view and outlasts this function, so each run has to put it back to
    // the same start.
    PanX = PanY = 0;
    // One frame is drawn before the clock starts, so the timed frames only have to follow the
    // scroll.
    view.RenderFrame();
    // A diagonal glide at 100 ticks a second: 1.6 and 0.8 pixels a tick.
    double step = 1;
    for (auto _ : state) {
        PanX += 1.6 * step;
        PanY += 0.8 * step;
        // Only PanX is tested, but step scales both axes, so a change of its sign turns both at
        // once.
        if (PanX > 600 || PanX < -600) step = -step;
        view.RenderFrame();
        // Presenting: the frame copied to the window's pixels.
        std::memcpy(screen.Bits(), view.Frame().Bits(), view.Frame().ImageSize());
        // Nothing reads the screen afterwards; this marks its pixels as used, so that the copy is
        // not optimised away.
        benchmark::DoNotOptimize(screen.Bits());
    }
}
// Ratio() divides times as they stand in each benchmark's own unit, so everything compared with
// MemcpyOneFrame must keep its microseconds.
BENCHMARK(IncrementalPreviewFrame)->Unit(benchmark::kMicrosecond);

void MemcpyOneFrame(benchmark::State& state) {
    // At 640 x 480 this is 307 200 pixels of 4 bytes, so each pass copies 1 228 800 bytes.
    std::vector<std::uint32_t> from(LevelViewWidth * LevelViewHeight, 0x123456), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        // The same bytes are copied in each pass; the clobber makes the compiler carry out every
        // one of the copies.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyOneFrame)->Unit(benchmark::kMicrosecond);

void FullPreviewFrame(benchmark::State& state) {
    HeadlessWindows windows;
    const auto level = Square();
    NoViewer viewer;
    LevelView view(nullptr);
    view.viewer = &viewer;
    AddLevelSurfaces(view, *level, [](int) {});
    PanX = PanY = 0;
    for (auto _ : state) {
        // Set again before each frame, so that every pass asks for a full redraw whatever
        // RenderFrame leaves in the flag.
        view.fullRedraw = true;
        view.RenderFrame();
    }
}
BENCHMARK(FullPreviewFrame)->Unit(benchmark::kMicrosecond);

void BuildEveryTileSurface(benchmark::State& state) {
    HeadlessWindows windows;
    const auto level = Square();
    for (auto _ : state) {
        // A new view in each pass starts with no surfaces; freeing them at the end of the pass is
        // timed too.
        LevelView view(nullptr);
        AddLevelSurfaces(view, *level, [](int) {});
        benchmark::DoNotOptimize(view.surfaces.data());
    }
}
BENCHMARK(BuildEveryTileSurface)->Unit(benchmark::kMicrosecond);

void DrawWholeLevel(benchmark::State& state) {
    const auto level = Square();
    const TileClip box = level->MapBounds();
    DibBitmap picture(static_cast<int>(box.right - box.left), static_cast<int>(box.bottom - box.top), 8);
    for (auto _ : state) {
        // The shift brings the box's top left corner to the picture's (0, 0): with left = -800, a
        // point at x = -800 is drawn at x = 0.
        level->DrawMap(picture, -box.left, -box.top, TileClip{0, 0, picture.Width(), picture.Height()}, DrawingColors{});
        benchmark::DoNotOptimize(picture.Bits());
    }
}
BENCHMARK(DrawWholeLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter shows as 0.0 x, since Ratio() gives 0 when either side did
    // not run.
    for (const char* name : {"IncrementalPreviewFrame", "FullPreviewFrame", "BuildEveryTileSurface", "DrawWholeLevel"})
        std::printf("%s: %.1f x a memcpy of one 640 x 480 frame\n", name, reporter.Ratio(name, "MemcpyOneFrame"));
    return 0;
}
