// A case-blind name search over 100 000 game paths through the name index,
// beside the bare work: each name folded and scanned for the pattern.
//
//   build/bench/bench/name_search_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/name_search.h"
#include "bench/ratio_reporter.h"
#include "platform/ascii_case.h"

namespace {

// Each name is a folder, two capitals, a backslash, 4 to 9 letters of mixed case and an ending, as
// in data\global\monsters\AB\qWeRt.dcc. The fixed seed gives one build the same names in each run.
std::vector<std::string> GamePaths(std::size_t count) {
    const char* folders[] = {"data\\global\\chars\\", "data\\global\\monsters\\", "data\\global\\items\\",
                             "data\\global\\excel\\", "data\\local\\sfx\\", "data\\global\\tiles\\ACT1\\"};
    const char* kinds[] = {".dc6", ".dcc", ".cof", ".txt", ".wav", ".dt1"};
    std::mt19937 random(5);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = folders[random() % 6];
        for (int k = 0; k < 2; ++k) name += static_cast<char>('A' + random() % 26);
        name += "\\";
        for (int k = 4 + random() % 6; k > 0; --k) name += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
        name += kinds[random() % 6];
        names.push_back(name);
    }
    return names;
}

// Built at the first call and then shared, so both benchmarks search the same strings and pointers
// to them stay valid.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = GamePaths(100000);
    return names;
}

// It can only match across the end of "monsters\" and the two capitals after it, so a match needs
// case to be ignored. About 100 000 / 6 / 676, or 25 names, should match.
constexpr std::string_view Pattern = "ters\\ab";

void BM_NameIndexSearch(benchmark::State& state) {
    // The index is filled before the loop, so its building is not part of the time.
    kq::NameIndex index;
    index.AddSource("archive", Names());
    for (auto _ : state) benchmark::DoNotOptimize(index.Search(Pattern));
}
BENCHMARK(BM_NameIndexSearch);

// The anchor: every name compared with the pattern at every position,
// letters folded as they are compared.
void BM_BareCaseBlindScan(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<const std::string*> found;
        for (const std::string& name : Names()) {
            const std::string_view n(name);
            // Adding to `at` instead of subtracting from n.size() keeps a name shorter than the 7
            // characters of the pattern from wrapping round to a huge bound.
            for (std::size_t at = 0; at + Pattern.size() <= n.size(); ++at)
                if (kq::EqualNoCase(n.substr(at, Pattern.size()), Pattern)) {
                    found.push_back(&name);
                    // One match is enough: a name is listed once, however often it holds the
                    // pattern.
                    break;
                }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareCaseBlindScan);

}  // namespace

int main(int argc, char** argv) {
    // The ratio is 0 when a filter leaves out either benchmark.
    const double ratio = kq::bench::RunAndCompare(argc, argv, "BM_NameIndexSearch", "BM_BareCaseBlindScan");
    std::printf("name index search / bare case-blind scan over 100 000 names: %.2fx\n", ratio);
    return 0;
}
