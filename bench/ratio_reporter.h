#pragma once
// Prints Google Benchmark's usual table and prints how many times slower the
// first benchmark is than the second, so each run states its own ratio. Run
// with --benchmark_repetitions, a benchmark's time is the median of its
// repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kq::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Aggregate) {
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpuTimes_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            } else if (r.aggregate_name == "median") {
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
                cpuMedians_[r.run_name.str()] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of `ours` divided by the time of `peer`, or 0 when either did not run.
    double Ratio(const std::string& ours, const std::string& peer) const {
        const double a = Time(ours), b = Time(peer);
        return a == 0 || b == 0 ? 0 : a / b;
    }

    // The same with the processor time of the thread instead of the time
    // that passed: on a busy machine it leaves out the time others ran.
    double CpuRatio(const std::string& ours, const std::string& peer) const {
        const double a = CpuTime(ours), b = CpuTime(peer);
        return a == 0 || b == 0 ? 0 : a / b;
    }

    // The time of one benchmark in its own unit (the median of its
    // repetitions when there were several), or 0 when it did not run.
    double Time(const std::string& name) const { return Find(medians_, times_, name); }
    double CpuTime(const std::string& name) const { return Find(cpuMedians_, cpuTimes_, name); }

private:
    using Times = std::map<std::string, double>;
    static double Find(const Times& medians, const Times& times, const std::string& name) {
        if (auto m = medians.find(name); m != medians.end()) return m->second;
        auto a = times.find(name);
        return a == times.end() ? 0 : a->second;
    }

    Times times_, cpuTimes_;
    Times medians_, cpuMedians_;
};

// Runs the registered benchmarks and returns the time of `ours` over `peer`.
inline double RunAndCompare(int& argc, char** argv, const std::string& ours, const std::string& peer) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Ratio(ours, peer);
}

}  // namespace kq::bench
