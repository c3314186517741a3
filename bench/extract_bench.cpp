// quillet extract of an archive of many small files against a StormLib
// extractor (SFileOpenArchive, then create_directories and SFileExtractFile
// for each name), on tmpfs and on disk, for 10 000 and 50 000 files, in the
// same run and on the same archive (read from tmpfs by both). Each case is
// repeated, interleaved at random with the others; the figures are medians
// of wall and processor time. Prints the ratios and how each side grows from
// 10 000 to 50 000 files.
//
// quillet's batch makes its files durable before it renames them into
// place; the StormLib extractor does not sync at all. "StormLibSynced" is the
// same extractor followed by one syncfs, to show what durability costs there.
//
//   build/release/bench/extract_bench [--benchmark_repetitions=N (5)]
//
// The disk target is a folder in the current folder (run it from the build
// folder on the disk); between repetitions the target's file system is synced
// with the clock stopped, so no case pays for the one before it.
#include <StormLib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/mpq_writer.h"
#include "bench/bench_runs.h"
#include "cli/quillet.h"

namespace {

namespace fs = std::filesystem;

fs::path Base(bool tmpfs) {
    std::error_code error;
    if (tmpfs && fs::is_directory("/dev/shm", error)) return "/dev/shm";
    // The disk: a folder beside the build, not the temporary folder (which
    // may be tmpfs on some machines).
    return fs::current_path();
}

std::string Unique(const std::string& stem) { return stem + "-" + std::to_string(::getpid()); }

struct Fixture {
    std::string archive;
    std::vector<std::string> names;
};

class MemorySink final : public kq::ArchiveSink {
public:
    bool Append(std::span<const std::uint8_t> b) override {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return true;
    }
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> b) override {
        if (offset + b.size() > bytes.size()) bytes.resize(offset + b.size());
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

// Imploded files of 50-450 bytes in 200 folders. Built with our writer: a
// StormLib archive of 50 000 files takes minutes to make (each add searches
// every earlier entry). StormLib reads it, or its side reports an error.
const Fixture& ArchiveOf(int count) {
    static std::map<int, Fixture> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    Fixture f;
    f.archive = (Base(true) / Unique("quillet-extract-bench-" + std::to_string(count) + ".mpq")).string();
    MemorySink sink;
    kq::MpqBuilder builder(sink, kq::HashTableSizeFor(static_cast<std::size_t>(count) + 2), kq::MpqCompression::Implode);
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = "data\\global\\d" + std::to_string(i % 200) + "\\f" + std::to_string(i) + ".txt";
        std::vector<std::uint8_t> bytes(50 + random() % 400);
        for (auto& b : bytes) b = static_cast<std::uint8_t>('a' + random() % 8);
        if (!builder.Add(name, bytes, 0)) std::fprintf(stderr, "cannot add %s\n", name.c_str());
        f.names.push_back(name);
    }
    if (!builder.Finish()) std::fprintf(stderr, "cannot finish %s\n", f.archive.c_str());
    std::ofstream(f.archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink.bytes.data()), static_cast<std::streamsize>(sink.bytes.size()));
    return made.emplace(count, std::move(f)).first->second;
}

fs::path Target(bool tmpfs) { return Base(tmpfs) / Unique("quillet-extract-bench-out"); }

void SyncFileSystemOf(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// Removes a tree of many files with several threads: on a disk mounted with
// discard every unlink waits for the device, and one thread alone takes
// minutes for 50 000 files.
void RemoveTree(const fs::path& root) {
    std::error_code error;
    if (!fs::exists(root, error)) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (!it->is_directory(error)) files.push_back(it->path());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(256)) < files.size();)
                for (std::size_t j = i; j < std::min(files.size(), i + 256); ++j) ::unlink(files[j].c_str());
        });
    for (auto& t : threads) t.join();
    fs::remove_all(root, error);
}

// An empty target, and nothing of an earlier case left for the disk to write.
void FreshTarget(const fs::path& out) {
    RemoveTree(out);
    fs::create_directories(out);
    SyncFileSystemOf(out);
}

void Quillet(benchmark::State& state) {
    const Fixture& f = ArchiveOf(static_cast<int>(state.range(0)));
    const bool tmpfs = state.range(1) != 0;
    const std::string out = Target(tmpfs).string();
    std::vector<std::string_view> args{f.archive};
    for (const auto& n : f.names) args.push_back(n);
    args.push_back("-C");
    args.push_back(out);
    for (auto _ : state) {
        state.PauseTiming();
        FreshTarget(out);
        state.ResumeTiming();
        if (kq::cli::RunExtract(kq::cli::Arguments(args.begin(), args.end())) != 0) state.SkipWithError("failed");
    }
}

// What a short extractor written with StormLib does: the folders of each
// name made, the file extracted.
void StormLibExtract(const Fixture& f, const fs::path& out, benchmark::State& state) {
    HANDLE archive = nullptr;
    if (!SFileOpenArchive(f.archive.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive)) {
        state.SkipWithError("open");
        return;
    }
    for (const std::string& name : f.names) {
        std::string local = name;
        std::replace(local.begin(), local.end(), '\\', '/');
        const fs::path target = out / local;
        fs::create_directories(target.parent_path());
        if (!SFileExtractFile(archive, name.c_str(), target.c_str(), 0)) {
            state.SkipWithError("extract");
            break;
        }
    }
    SFileCloseArchive(archive);
}

void StormLib(benchmark::State& state) {
    const Fixture& f = ArchiveOf(static_cast<int>(state.range(0)));
    const fs::path out = Target(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        FreshTarget(out);
        state.ResumeTiming();
        StormLibExtract(f, out, state);
    }
}

void StormLibSynced(benchmark::State& state) {
    const Fixture& f = ArchiveOf(static_cast<int>(state.range(0)));
    const fs::path out = Target(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        FreshTarget(out);
        state.ResumeTiming();
        StormLibExtract(f, out, state);
        SyncFileSystemOf(out);
    }
}

// {files, on tmpfs}
void Cases(benchmark::internal::Benchmark* b) {
    b->Args({10000, 1})->Args({50000, 1})->Args({10000, 0})->Args({50000, 0});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(Quillet)->Apply(Cases);
BENCHMARK(StormLib)->Apply(Cases);
BENCHMARK(StormLibSynced)->Args({50000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int n : {10000, 50000}) ArchiveOf(n);
    kq::bench::MedianReporter r;
    kq::bench::RunInterleaved(argc, argv, r, 5);
    std::printf("\nmedians of %zu repetitions, wall (processor) time in ms:\n", r.Count("Quillet/10000/1"));
    for (const char* where : {"1", "0"}) {
        const std::string on = where[0] == '1' ? "tmpfs" : "disk";
        for (const char* n : {"10000", "50000"}) {
            const std::string s = std::string("/") + n + "/" + where;
            std::printf("%s, %s files: quillet %.0f (%.0f), StormLib %.0f (%.0f): %.2fx wall, %.2fx processor\n",
                        on.c_str(), n, r.Wall("Quillet" + s), r.Cpu("Quillet" + s), r.Wall("StormLib" + s),
                        r.Cpu("StormLib" + s), r.WallRatio("Quillet" + s, "StormLib" + s),
                        r.CpuRatio("Quillet" + s, "StormLib" + s));
        }
        const std::string a = std::string("/10000/") + where, b = std::string("/50000/") + where;
        std::printf("%s, growth 10 000 -> 50 000 files (wall): quillet %.2fx, StormLib %.2fx\n", on.c_str(),
                    r.WallRatio("Quillet" + b, "Quillet" + a), r.WallRatio("StormLib" + b, "StormLib" + a));
    }
    std::printf("disk, 50000 files: StormLib followed by one syncfs %.0f (%.0f); quillet / that = %.2fx wall\n",
                r.Wall("StormLibSynced/50000/0"), r.Cpu("StormLibSynced/50000/0"),
                r.WallRatio("Quillet/50000/0", "StormLibSynced/50000/0"));
    for (bool tmpfs : {true, false}) RemoveTree(Target(tmpfs));
    for (int n : {10000, 50000}) fs::remove(ArchiveOf(n).archive);
    return 0;
}
