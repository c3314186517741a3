// quillet export of a few thousand small DC6 sprites (zlib-compressed in one
// archive) to GIF files on tmpfs, with -j 1 and with -j N for N = 2, 4, 8
// (as far as the machine has cores), in the same run. Prints each speed-up
// over -j 1 and that speed-up divided by N (1.0 is perfect scaling), the
// processor time of all workers and how many cores that kept busy, with the
// machine's load average at the start, as other work on the machine takes
// cores away from the larger N.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
//   ninja -C build/bench export_batch_bench && build/bench/bench/export_batch_bench
#include <StormLib.h>
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "cli/quillet.h"
#include "sprites/dc6_writer.h"
#include "tests/support/storm_archive.h"

namespace {

constexpr int Sprites = 3000;

// tmpfs when the machine has it, so that the disk does not set the pace.
std::filesystem::path Scratch() {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base = std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        const std::filesystem::path p = base / ("quillet-batch-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

const std::string& BatchArchive() {
    static const std::string path = [] {
        const std::string p = (Scratch() / "sprites.mpq").string();
        std::vector<kq::test::StormEntry> entries;
        for (int s = 0; s < Sprites; ++s) {
            std::vector<std::vector<std::uint8_t>> pixels(8);
            std::vector<kq::Dc6FrameImage> images;
            for (int f = 0; f < 8; ++f) {
                const int w = 24 + (s + f) % 17, h = 30 + (s * 3 + f) % 21;
                pixels[f].assign(w * h, static_cast<std::uint8_t>(1 + (s + f) % 200));
                for (int i = 0; i < w * h; i += 7) pixels[f][i] = 0;
                images.push_back({{pixels[f], w, h}, -w / 2, 4});
            }
            const auto dc6 = kq::BuildDc6File(1, 8, images);
            char name[64];
            std::snprintf(name, sizeof name, "data\\global\\bench\\s%04d.dc6", s);
            entries.push_back({name, std::vector<std::uint8_t>(dc6.begin(), dc6.end()), MPQ_FILE_COMPRESS,
                               MPQ_COMPRESSION_ZLIB});
        }
        // Act 1's palette, which the command draws with by default.
        std::vector<std::uint8_t> palDat(768);
        for (int i = 0; i < 768; ++i) palDat[i] = static_cast<std::uint8_t>(i / 3);
        entries.push_back({"data\\global\\palette\\act1\\pal.dat", palDat});
        kq::test::MakeStormArchive(p, entries);
        return p;
    }();
    return path;
}

// Where the threads' time went, read from /proc/self/task/*/schedstat every
// few milliseconds while a run goes on: running, runnable but waiting for a
// core (the machine's other work), or asleep (blocked on something of ours:
// a lock, the ordered printing, a sync). The main thread counts only where
// it does the work itself (-j 1).
struct ThreadTimes {
    double running = 0, queued = 0, asleep = 0;  // milliseconds, summed over the threads
};

class ThreadSampler {
public:
    explicit ThreadSampler(bool withMain) : withMain_(withMain), thread_([this] { Loop(); }) {}
    ~ThreadSampler() { Stop(); }

    ThreadTimes Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            Sample();
        }
        ThreadTimes t;
        for (const auto& [tid, s] : seen_) {
            const double life = std::chrono::duration<double, std::milli>(s.lastAt - s.firstAt).count();
            const double run = (s.lastRun - s.firstRun) / 1e6, wait = (s.lastWait - s.firstWait) / 1e6;
            t.running += run;
            t.queued += wait;
            t.asleep += std::max(0.0, life - run - wait);
        }
        return t;
    }

private:
    struct Seen {
        std::chrono::steady_clock::time_point firstAt, lastAt;
        double firstRun = 0, firstWait = 0, lastRun = 0, lastWait = 0;
    };
    void Loop() {
        sampler_ = static_cast<long>(::syscall(SYS_gettid));
        while (!stop_) {
            Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Sample() {
        const long main = ::getpid();
        const auto now = std::chrono::steady_clock::now();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
            const long tid = std::stol(entry.path().filename().string());
            if (tid == sampler_ || (tid == main && !withMain_)) continue;
            std::ifstream in(entry.path() / "schedstat");
            double run = 0, wait = 0;
            if (!(in >> run >> wait)) continue;
            auto [it, fresh] = seen_.try_emplace(tid);
            if (fresh) {
                it->second.firstAt = now;
                it->second.firstRun = run;
                it->second.firstWait = wait;
            }
            it->second.lastAt = now;
            it->second.lastRun = run;
            it->second.lastWait = wait;
        }
    }

    bool withMain_;
    std::atomic<bool> stop_{false};
    long sampler_ = 0;
    std::map<long, Seen> seen_;
    std::thread thread_;
};

void Batch(benchmark::State& state) {
    const std::string& archive = BatchArchive();
    const std::string jobs = std::to_string(state.range(0));
    const std::string out = (Scratch() / ("out-" + jobs)).string();
    ThreadTimes sum;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        ThreadSampler sampler(state.range(0) == 1);
        const int status = kq::cli::RunQuillet(
            {"export", archive, "data\\global\\bench\\*.dc6", "-C", out, "--format", "gif", "-j", jobs});
        const ThreadTimes t = sampler.Stop();
        sum.running += t.running;
        sum.queued += t.queued;
        sum.asleep += t.asleep;
        if (status != 0) state.SkipWithError("export failed");
    }
    const double all = sum.running + sum.queued + sum.asleep;
    if (all > 0) {
        state.counters["running"] = sum.running / all;
        state.counters["queued"] = sum.queued / all;
        state.counters["asleep"] = sum.asleep / all;
    }
    std::filesystem::remove_all(out);
}

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// 1, 2, 4, 8, as far as the machine has cores.
std::vector<int> JobCounts() {
    std::vector<int> counts;
    for (int n = 1; n <= std::min(Cores(), 8); n *= 2) counts.push_back(n);
    return counts;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string loadBefore = LoadAverage();
    // The processor time of the whole process, every worker's: beside the
    // time that passed it tells how many cores the run got, and whether
    // more workers did more work in all (waiting, contention) or only got
    // fewer cores than they asked for.
    auto* batch = benchmark::RegisterBenchmark("Batch", Batch)
                      ->Unit(benchmark::kMillisecond)
                      ->Iterations(3)
                      ->UseRealTime()
                      ->MeasureProcessCPUTime();
    for (int n : JobCounts()) batch->Arg(n);
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%d sprites to GIF in %s, %d cores; load average before: %s, after: %s\n", Sprites,
                Scratch().c_str(), Cores(), loadBefore.c_str(), LoadAverage().c_str());
    const std::string one = "Batch/1/iterations:3/process_time/real_time";
    for (int n : JobCounts()) {
        const std::string name = "Batch/" + std::to_string(n) + "/iterations:3/process_time/real_time";
        const double speedUp = reporter.Ratio(one, name);
        const double wall = reporter.Time(name), cpu = reporter.CpuTime(name);
        std::printf("-j %d: %.0f ms, processor %.0f ms (%.2f cores busy, %.2f x the processor time of -j 1); "
                    "%.2f x as fast as -j 1, %.2f of perfect scaling\n",
                    n, wall, cpu, wall > 0 ? cpu / wall : 0, reporter.CpuRatio(name, one), speedUp,
                    n > 0 ? speedUp / n : 0);
    }
    std::error_code error;
    std::filesystem::remove_all(Scratch(), error);
    return 0;
}
