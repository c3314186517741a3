// quillet pack of a mod folder of 20 000 files against the same archive
// built with StormLib (SFileCreateArchive, SFileAddFileEx for each file,
// imploded, with its list file and attributes), in the same run. Each side
// is repeated, interleaved at random with the other; prints the medians of
// wall and processor time and their ratios.
//
//   build/release/bench/pack_bench [--benchmark_repetitions=N (5)]
#include <StormLib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "cli/quillet.h"

namespace {

namespace fs = std::filesystem;
constexpr int FileCount = 20000;

struct ModFolder {
    fs::path root;
    std::vector<std::pair<std::string, fs::path>> files;  // game path, local file
};

// On tmpfs when the machine has it, so that the disk does not set the pace.
const ModFolder& Mod() {
    static const ModFolder mod = [] {
        ModFolder m;
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        m.root = base / "quillet-pack-bench";
        fs::remove_all(m.root);
        std::mt19937 random(5);
        static const char* words[] = {"Name\t", "lvl\t", "0\t", "1\t", "255\t", "\r\n", "Blood Moor\t", "Act 1\t"};
        for (int i = 0; i < FileCount; ++i) {
            const std::string dir = "data/global/d" + std::to_string(i % 100);
            const std::string name = "f" + std::to_string(i) + ".txt";
            fs::create_directories(m.root / dir);
            std::string text;
            const std::size_t size = i % 10 == 0 ? 6000 : 100 + random() % 900;
            while (text.size() < size) text += words[random() % 8];
            std::ofstream(m.root / dir / name, std::ios::binary) << text;
            std::string gamePath = dir + "/" + name;
            std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
            m.files.push_back({gamePath, m.root / dir / name});
        }
        return m;
    }();
    return mod;
}

void Quillet(benchmark::State& state) {
    const ModFolder& mod = Mod();
    const std::string out = (mod.root.parent_path() / "quillet-pack-bench-ours.mpq").string();
    const std::string root = mod.root.string();
    for (auto _ : state) {
        if (kq::cli::RunPack({root, "-o", out}) != 0) state.SkipWithError("pack failed");
    }
    fs::remove(out);
}

void StormLib(benchmark::State& state) {
    const ModFolder& mod = Mod();
    const std::string out = (mod.root.parent_path() / "quillet-pack-bench-storm.mpq").string();
    for (auto _ : state) {
        fs::remove(out);
        HANDLE archive = nullptr;
        if (!SFileCreateArchive(out.c_str(), MPQ_CREATE_LISTFILE | MPQ_CREATE_ATTRIBUTES | MPQ_CREATE_ARCHIVE_V1,
                                FileCount + 16, &archive)) {
            state.SkipWithError("create failed");
            break;
        }
        for (const auto& [name, path] : mod.files)
            SFileAddFileEx(archive, path.c_str(), name.c_str(), MPQ_FILE_IMPLODE | MPQ_FILE_REPLACEEXISTING, 0, 0);
        SFileCloseArchive(archive);
    }
    fs::remove(out);
}

BENCHMARK(Quillet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StormLib)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Mod();
    kq::bench::MedianReporter r;
    kq::bench::RunInterleaved(argc, argv, r, 5);
    std::printf("\nquillet pack / StormLib, %d files, medians of %zu repetitions: wall %.0f/%.0f ms = %.2fx, "
                "processor %.0f/%.0f ms = %.2fx\n",
                FileCount, r.Count("Quillet"), r.Wall("Quillet"), r.Wall("StormLib"), r.WallRatio("Quillet", "StormLib"),
                r.Cpu("Quillet"), r.Cpu("StormLib"), r.CpuRatio("Quillet", "StormLib"));
    fs::remove_all(Mod().root);
    return 0;
}
