// Implodes 4096-byte sectors (text of the game's kind, sprite-like bytes,
// noise) with our encoder and with StormLib's, at each dictionary size in
// binary mode (StormLib's own choice for archives), and prints for each the
// ratio of the imploded sizes and of the times, measured in the same run.
//
//   build/release/bench/implode_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/implode.h"
#include "bench/ratio_reporter.h"
#include "tests/support/storm_dcl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t SectorSize = 4096;
constexpr int SectorCount = 48;

Bytes Sector(int n) {
    std::mt19937 random(static_cast<unsigned>(n));
    Bytes data;
    if (n % 3 == 0) {
        static const char* const words[] = {"Name\t", "lvl\t", "mlvl\t", "0\t", "1\t", "255\t", "\r\n",
                                            "Blood Moor\t", "Act 1\t", "data\\global\\monsters\\", "Hell\t"};
        while (data.size() < SectorSize) {
            const std::string word = words[random() % std::size(words)];
            data.insert(data.end(), word.begin(), word.end());
        }
    } else if (n % 3 == 1) {
        while (data.size() < SectorSize) {
            const std::size_t run = 1 + random() % 40;
            const std::uint8_t colour = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random() % 24);
            for (std::size_t i = 0; i < run; ++i)
                data.push_back(colour == 0 ? 0 : static_cast<std::uint8_t>(colour + random() % 3));
        }
    } else {
        while (data.size() < SectorSize) data.push_back(static_cast<std::uint8_t>(random() % 64));
    }
    data.resize(SectorSize);
    return data;
}

const std::vector<Bytes>& Sectors() {
    static const std::vector<Bytes> sectors = [] {
        std::vector<Bytes> s;
        for (int i = 0; i < SectorCount; ++i) s.push_back(Sector(i));
        return s;
    }();
    return sectors;
}

void Ours(benchmark::State& state) {
    const auto dictionary = static_cast<std::uint32_t>(state.range(0));
    kq::Imploder imploder;
    Bytes out;
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        for (const Bytes& sector : Sectors()) {
            out.clear();
            imploder.Implode(sector, kq::ImplodeMode::Binary, dictionary, out);
            size += out.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * SectorCount * SectorSize);
}

void StormLib(benchmark::State& state) {
    const auto dictionary = static_cast<unsigned>(state.range(0));
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        for (const Bytes& sector : Sectors()) size += kq::test::StormImplode(sector, 0, dictionary).size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * SectorCount * SectorSize);
}

BENCHMARK(Ours)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(StormLib)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Sizes straight from the two encoders, outside the timing.
void PrintSizes() {
    for (unsigned dictionary : {1024u, 2048u, 4096u}) {
        std::size_t ours = 0, theirs = 0;
        kq::Imploder imploder;
        for (const Bytes& sector : Sectors()) {
            Bytes out;
            imploder.Implode(sector, kq::ImplodeMode::Binary, dictionary, out);
            ours += out.size();
            theirs += kq::test::StormImplode(sector, 0, dictionary).size();
        }
        std::printf("dictionary %u: imploded size ours/StormLib = %zu/%zu = %.3fx\n", dictionary, ours, theirs,
                    static_cast<double>(ours) / static_cast<double>(theirs));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSizes();
    for (const char* d : {"1024", "2048", "4096"})
        std::printf("dictionary %s: implode time ours/StormLib = %.2fx\n", d,
                    reporter.Ratio(std::string("Ours/") + d, std::string("StormLib/") + d));
    return 0;
}
