// `quillet list ARCHIVE --listfile FILE` on archives of 20 000 and 100 000
// files, beside a StormLib lister doing the same: open the archive, take the
// names from the same list file, print every name the archive holds. Both
// print to /dev/null.
//
//   build/bench/bench/list_command_bench [--benchmark_min_time=1]
#include <StormLib.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/listed_archive.h"
#include "bench/ratio_reporter.h"
#include "cli/quillet.h"

namespace {

struct Listing {
    kq::bench::ListedArchive archive;
    std::string listPath;
    explicit Listing(int count) : archive(count, "big.mpq"), listPath(archive.dir + "/names.txt") {
        std::FILE* f = std::fopen(listPath.c_str(), "wb");
        if (!f || std::fwrite(archive.listText.data(), 1, archive.listText.size(), f) != archive.listText.size())
            std::abort();
        std::fclose(f);
    }
};

Listing& Listed(int count) {
    static Listing small(20000);
    static Listing large(100000);
    return count == 20000 ? small : large;
}

void QuilletList(benchmark::State& state) {
    Listing& l = Listed(static_cast<int>(state.range(0)));
    const kq::cli::Arguments args = {"list", l.archive.path, "--listfile", l.listPath};
    for (auto _ : state)
        if (kq::cli::RunQuillet(args) != kq::cli::StatusOk) std::abort();
}

void StormLibList(benchmark::State& state) {
    Listing& l = Listed(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HANDLE mpq = nullptr;
        if (!SFileOpenArchive(l.archive.path.c_str(), 0, MPQ_OPEN_READ_ONLY, &mpq)) std::abort();
        SFILE_FIND_DATA found;
        HANDLE find = SFileFindFirstFile(mpq, "*", &found, l.listPath.c_str());
        for (bool more = find != nullptr; more; more = SFileFindNextFile(find, &found))
            std::printf("%s\n", found.cFileName);
        if (find) SFileFindClose(find);
        SFileCloseArchive(mpq);
        std::fflush(stdout);
    }
}

BENCHMARK(QuilletList)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StormLibList)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The listings go nowhere; the table and the ratios go where standard
    // output went.
    const int terminal = dup(fileno(stdout));
    if (terminal < 0 || !std::freopen("/dev/null", "w", stdout)) return 1;
    std::ofstream table("/dev/fd/" + std::to_string(terminal));
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    reporter.SetOutputStream(&table);
    reporter.SetErrorStream(&table);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* count : {"20000", "100000"}) {
        const double ratio = reporter.Ratio(std::string("QuilletList/") + count, std::string("StormLibList/") + count);
        if (ratio > 0)
            table << count << " names: quillet list takes " << ratio << " x the time of a StormLib lister\n";
    }
    return 0;
}
