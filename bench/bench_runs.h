#pragma once
// Benchmarks that run each case as several repetitions of one iteration,
// interleaved at random with the cases they are compared with, so that a
// shared machine's load falls on both sides alike. The reporter keeps every
// repetition and gives medians of wall and processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kq::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            Times& t = times_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)];
            t.wall.push_back(r.GetAdjustedRealTime());
            t.cpu.push_back(r.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median wall / processor time of a case ("Name/arg/arg"), 0 when it did not run.
    double Wall(const std::string& name) const { return Median(name, &Times::wall); }
    double Cpu(const std::string& name) const { return Median(name, &Times::cpu); }
    double WallRatio(const std::string& ours, const std::string& peer) const { return Divide(Wall(ours), Wall(peer)); }
    double CpuRatio(const std::string& ours, const std::string& peer) const { return Divide(Cpu(ours), Cpu(peer)); }
    std::size_t Count(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second.wall.size();
    }

private:
    struct Times {
        std::vector<double> wall, cpu;
    };
    static double Divide(double a, double b) { return b == 0 ? 0 : a / b; }
    double Median(const std::string& name, std::vector<double> Times::*which) const {
        auto it = times_.find(name);
        if (it == times_.end() || (it->second.*which).empty()) return 0;
        std::vector<double> v = it->second.*which;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, Times> times_;
};

// The 1-, 5- and 15-minute load averages, for the record of a run.
inline std::string LoadAverage() {
    char text[128] = {};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    std::string s(text);
    const std::size_t cut = s.find(' ', s.find(' ', s.find(' ') + 1) + 1);
    return cut == std::string::npos ? s : s.substr(0, cut);
}

// Runs the registered benchmarks, `repetitions` of each interleaved at
// random, unless the command line says otherwise.
inline void RunInterleaved(int argc, char** argv, MedianReporter& reporter, int repetitions) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    auto given = [&](const std::string& flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag.substr(0, flag.find('=')), 0) == 0) return true;
        return false;
    };
    if (!given(interleave)) args.push_back(interleave.data());
    if (!given(repeat)) args.push_back(repeat.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("load average before: %s\n", LoadAverage().c_str());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    benchmark::Shutdown();
}

}  // namespace kq::bench
