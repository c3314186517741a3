// quillet extract of an archive of many small files against a StormLib
// extractor (SFileOpenArchive, then SFileExtractFile for each name), on
// tmpfs and on disk, for 10 000 and 50 000 files, in the same run. Prints
// the ratio of the times and how each grows from 10 000 to 50 000 files.
//
//   build/release/bench/extract_bench
#include <StormLib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "cli/quillet.h"
#include "tests/support/storm_archive.h"

namespace {

namespace fs = std::filesystem;

fs::path Base(bool tmpfs) {
    std::error_code error;
    if (tmpfs && fs::is_directory("/dev/shm", error)) return "/dev/shm";
    // The disk: a folder beside the build, not the temporary folder (which
    // may be tmpfs on some machines).
    return fs::current_path();
}

struct Fixture {
    std::string archive;
    std::vector<std::string> names;
};

const Fixture& ArchiveOf(int count) {
    static std::map<int, Fixture> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    Fixture f;
    f.archive = (Base(true) / ("quillet-extract-bench-" + std::to_string(count) + ".mpq")).string();
    std::vector<kq::test::StormEntry> entries;
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = "data\\global\\d" + std::to_string(i % 200) + "\\f" + std::to_string(i) + ".txt";
        std::vector<std::uint8_t> bytes(50 + random() % 400);
        for (auto& b : bytes) b = static_cast<std::uint8_t>('a' + random() % 8);
        entries.push_back({name, std::move(bytes), 0x80000100});
        f.names.push_back(name);
    }
    if (!kq::test::MakeStormArchive(f.archive, entries)) std::fprintf(stderr, "cannot make %s\n", f.archive.c_str());
    return made.emplace(count, std::move(f)).first->second;
}

fs::path Target(bool tmpfs) { return Base(tmpfs) / "quillet-extract-bench-out"; }

void Quillet(benchmark::State& state) {
    const Fixture& f = ArchiveOf(static_cast<int>(state.range(0)));
    const bool tmpfs = state.range(1) != 0;
    const std::string out = Target(tmpfs).string();
    std::vector<std::string_view> args{"extract", f.archive};
    for (const auto& n : f.names) args.push_back(n);
    args.push_back("-C");
    args.push_back(out);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (kq::cli::RunExtract(kq::cli::Arguments(args.begin() + 1, args.end())) != 0) state.SkipWithError("failed");
    }
    fs::remove_all(out);
}

// What a short extractor written with StormLib does: the folders of each
// name made, the file extracted.
void StormLib(benchmark::State& state) {
    const Fixture& f = ArchiveOf(static_cast<int>(state.range(0)));
    const bool tmpfs = state.range(1) != 0;
    const fs::path out = Target(tmpfs);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        HANDLE archive = nullptr;
        if (!SFileOpenArchive(f.archive.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive)) state.SkipWithError("open");
        for (const std::string& name : f.names) {
            std::string local = name;
            std::replace(local.begin(), local.end(), '\\', '/');
            const fs::path target = out / local;
            fs::create_directories(target.parent_path());
            if (!SFileExtractFile(archive, name.c_str(), target.c_str(), 0)) state.SkipWithError("extract");
        }
        SFileCloseArchive(archive);
    }
    fs::remove_all(out);
}

// {files, on tmpfs}
BENCHMARK(Quillet)->Args({10000, 1})->Args({50000, 1})->Args({10000, 0})->Args({50000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(StormLib)->Args({10000, 1})->Args({50000, 1})->Args({10000, 0})->Args({50000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* where : {"1", "0"}) {
        const std::string on = where[0] == '1' ? "tmpfs" : "disk";
        for (const char* n : {"10000", "50000"}) {
            const std::string suffix = std::string("/") + n + "/" + where + "/iterations:3";
            std::printf("%s, %s files: quillet extract / StormLib = %.2fx\n", on.c_str(), n,
                        reporter.Ratio("Quillet" + suffix, "StormLib" + suffix));
        }
        const std::string a = std::string("/10000/") + where + "/iterations:3", b = std::string("/50000/") + where + "/iterations:3";
        std::printf("%s, growth 10 000 -> 50 000 files: quillet %.2fx, StormLib %.2fx\n", on.c_str(),
                    reporter.Ratio("Quillet" + b, "Quillet" + a), reporter.Ratio("StormLib" + b, "StormLib" + a));
    }
    for (int n : {10000, 50000}) fs::remove(ArchiveOf(n).archive);
    return 0;
}
