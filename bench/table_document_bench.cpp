// Opening a 300-column, 5 000-row game table and sorting it by a numeric
// column, through the table document, beside the bare work: the same bytes
// split at tabs and line ends into strings and the rows stable-sorted by
// that column's number.
//
//   build/bench/bench/table_document_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/table_document.h"
#include "bench/ratio_reporter.h"

namespace {

// The text is built once, from a fixed seed, and shared by both benchmarks. Row 0 holds the titles
// column0 to column299, the other 4 999 rows hold numbers from 0 to 99999, and each row ends in CR
// LF.
const std::string& Table() {
    static const std::string text = [] {
        std::mt19937 random(9);
        std::string t;
        for (int r = 0; r < 5000; ++r) {
            for (int c = 0; c < 300; ++c) {
                if (c) t += '\t';
                t += r == 0 ? "column" + std::to_string(c) : std::to_string(random() % 100000);
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

constexpr std::size_t SortColumn = 17;

void BM_TableDocumentOpenAndSort(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        // The document is parsed anew in each pass, so no earlier parse or sort can be reused.
        auto doc = kq::TableDocument::Parse(
            "bench.txt", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        benchmark::DoNotOptimize(doc->SortedRows(SortColumn, false));
    }
}
BENCHMARK(BM_TableDocumentOpenAndSort)->Unit(benchmark::kMillisecond);

void BM_PlainSplitAndStableSort(benchmark::State& state) {
    const std::string& text = Table();
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        // A row starts with one empty cell, so that row.back() exists for the first character.
        std::vector<std::string> row(1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A CR ends the row, and an LF right after it is skipped. Rows are kept only here, so
            // the text must end with a line end, as Table() makes it.
            if (c == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                rows.push_back(std::move(row));
                // The row was moved from and its content is unspecified; this gives it one empty
                // cell again.
                row.assign(1, std::string());
            } else if (c == '\t') {
                row.emplace_back();
            } else {
                row.back() += c;
            }
        }
        // The title row stays on top. Rows with equal numbers keep their order in the file, and
        // each row needs at least 18 cells for column 17 to exist.
        std::stable_sort(rows.begin() + 1, rows.end(), [](const auto& a, const auto& b) {
            // from_chars leaves its target alone when it finds no number, so such a cell counts as
            // 0.
            double x = 0, y = 0;
            std::from_chars(a[SortColumn].data(), a[SortColumn].data() + a[SortColumn].size(), x);
            std::from_chars(b[SortColumn].data(), b[SortColumn].data() + b[SortColumn].size(), y);
            return x < y;
        });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PlainSplitAndStableSort)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The ratio is 0 unless both benchmarks ran.
    const double ratio =
        kq::bench::RunAndCompare(argc, argv, "BM_TableDocumentOpenAndSort", "BM_PlainSplitAndStableSort");
    std::printf("table document open and sort / plain split and stable sort, 300 x 5 000: %.2fx\n", ratio);
    return 0;
}
