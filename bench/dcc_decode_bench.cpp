// Decodes a DCC direction of 16 frames of 160 x 200 pixels (a figure that
// moves a little from frame to frame, the unchanged cells coded as equal,
// as the game's animations are) and prints the time per pixel, against a
// frozen copy of the decoder this one replaced (bench/frozen_dcc) and a
// memcpy of the same number of bytes, all in the same run.
//
//   build/release/bench/dcc_decode_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/frozen_dcc/dcc_file.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dcc_file.h"
#include "tests/support/dcc_builder.h"

namespace {

constexpr int Width = 160, Height = 200, Frames = 16;
constexpr long long Pixels = static_cast<long long>(Width) * Height * Frames;

// Letters for palette indexes 1..61, as the test encoder reads pictures.
char Colour(int index) { return kq::test::CharOfPaletteIndex(static_cast<std::uint8_t>(index)); }

// Frame f: an ellipse moved by f pixels, three colours per 4 x 4 cell
// (chosen by the cell) and transparent around it.
std::vector<std::string> Figure(int f) {
    std::vector<std::string> rows(Height, std::string(Width, '.'));
    const double cx = 70 + 2 * (f % 8), cy = 100 + (f % 4);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const double dx = (x - cx) / 60.0, dy = (y - cy) / 90.0;
            if (dx * dx + dy * dy > 1) continue;
            const int cell = (x / 4) * 7 + (y / 4) * 3;
            const int base = 1 + cell % 55;
            rows[y][x] = Colour(base + (x + y + f / 2) % 3);
        }
    return rows;
}

const std::vector<std::uint8_t>& DccBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<kq::test::DccPicture> frames;
        for (int f = 0; f < Frames; ++f) {
            kq::test::DccPicture picture{Figure(f), -80, 100, {}};
            if (f > 0) {
                // Cells that did not change are written as equal.
                const auto& before = frames.back().rows;
                for (int row = 0; row < Height / 4; ++row)
                    for (int column = 0; column < Width / 4; ++column) {
                        bool same = true;
                        for (int y = 0; y < 4 && same; ++y)
                            same = picture.rows[row * 4 + y].compare(column * 4, 4, before[row * 4 + y], column * 4,
                                                                     4) == 0;
                        if (same) picture.equalCells.insert({column, row});
                    }
            }
            frames.push_back(std::move(picture));
        }
        kq::test::DccEncodeOptions options;
        options.equalCellsStream = true;
        return kq::test::BuildDcc({frames}, options);
    }();
    return bytes;
}

void DecodeDirection(benchmark::State& state) {
    kq::ScopedRecordingMessageBoxes boxes;
    const std::vector<std::uint8_t>& bytes = DccBytes();
    kq::DccFile dcc("bench.dcc", bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    for (auto _ : state) {
        dcc.DecodeDirection(0, 1, 1);
        benchmark::DoNotOptimize(dcc.GetFileDirectionDc6(0));
    }
    if (!boxes->Shown().empty()) state.SkipWithError(boxes->Shown()[0].text.c_str());
}

// The same decoding by the frozen decoder: the anchor of the speed-up.
void FrozenDecodeDirection(benchmark::State& state) {
    kq::ScopedRecordingMessageBoxes boxes;
    const std::vector<std::uint8_t>& bytes = DccBytes();
    kq::frozen::DccFile dcc("bench.dcc", bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    for (auto _ : state) {
        dcc.DecodeDirection(0, 1, 1);
        benchmark::DoNotOptimize(dcc.GetFileDirectionDc6(0));
    }
    if (!boxes->Shown().empty()) state.SkipWithError(boxes->Shown()[0].text.c_str());
}

void MemcpySamePixels(benchmark::State& state) {
    std::vector<std::uint8_t> from(Pixels, 1), to(Pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
}

BENCHMARK(DecodeDirection)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrozenDecodeDirection)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySamePixels)->Unit(benchmark::kMicrosecond);

// The usual table, and each benchmark's processor time: on a machine shared
// with other work the wall-clock times of two benchmarks run one after the
// other are not comparable, their processor times are.
class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second;
    }
    double Ratio(const std::string& ours, const std::string& peer) const {
        return Time(peer) == 0 ? 0 : Time(ours) / Time(peer);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio("DecodeDirection", "MemcpySamePixels");
    const double frozen = reporter.Ratio("DecodeDirection", "FrozenDecodeDirection");
    const double ns = reporter.Time("DecodeDirection") * 1000.0 / static_cast<double>(Pixels);
    const double frozenNs = reporter.Time("FrozenDecodeDirection") * 1000.0 / static_cast<double>(Pixels);
    std::printf("\n%d frames of %d x %d (%zu bytes of DCC), processor time: %.2f ns per pixel (the frozen decoder: %.2f), "
                "%.2f x the frozen decoder's time (%.1f x as fast), %.1f x a memcpy of the pixels\n",
                Frames, Width, Height, DccBytes().size(), ns, frozenNs, frozen, frozen > 0 ? 1.0 / frozen : 0.0,
                ratio);
    return 0;
}
