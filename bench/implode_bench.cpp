// Our implode against StormLib's (its bundled DCL library), sector by
// sector as an archive is written (4096-byte sectors), at each dictionary
// size, in the same run, on two sets of data:
//   demo   every file of the demo game's archives (tables, sprites, tiles,
//          palettes, sounds, fonts), as the demo builder makes them;
//   tests  the kinds the implode tests use: table text, sprite-like runs,
//          6-bit noise.
// Binary literals throughout (what StormLib uses for archives), and again
// with text sectors in ASCII mode as quillet pack writes them ("writer").
// Each case is repeated, interleaved at random; the figures are medians. The
// imploded sizes are counted outside the timing.
//
//   build/release/bench/implode_bench [--benchmark_repetitions=N (5)]
#include <StormLib.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "archive/implode.h"
#include "bench/bench_runs.h"
#include "tests/support/storm_dcl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
// AddSectors cuts at this stride and TestKindSector trims its output to it, so a generated buffer
// becomes exactly one sector.
constexpr std::size_t SectorSize = 4096;

// The text flag is worked out once, when the sector is cut, so choosing a mode inside the timed
// loops costs no scan of the bytes.
struct Sector {
    Bytes bytes;
    bool text = false;
};

// The rule the archive writer uses to give a sector the text literals.
bool LooksLikeText(const Bytes& bytes) {
    // One control byte other than tab, CR or LF, or one byte from 0x80 up, makes the whole sector
    // binary. An empty buffer would pass as text, but AddSectors does not produce one.
    for (std::uint8_t b : bytes)
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\r' && b != '\n')) return false;
    return true;
}

// The last sector keeps its short length: a 10000-byte file gives 4096, 4096 and 1808 bytes, and
// an empty file gives none. Text is judged per sector, so one file can yield both kinds.
void AddSectors(const Bytes& file, std::vector<Sector>& out) {
    for (std::size_t at = 0; at < file.size(); at += SectorSize) {
        Sector s;
        s.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + SectorSize)));
        s.text = LooksLikeText(s.bytes);
        out.push_back(std::move(s));
    }
}

// Runs the demo builder into a temporary folder, reads the files back through StormLib and cuts
// them up. Without a temporary folder the set is empty; if the builder fails, a message is printed
// and whatever archives it left are still used.
std::vector<Sector> DemoSectors() {
    std::vector<Sector> sectors;
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/quillet-implode-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return sectors;
    const fs::path dir = pattern;
    const std::string command = std::string("'") + DEMO_BUILDER_PROGRAM + "' '" + dir.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the demo builder failed\n");
    std::vector<fs::path> archives;
    // With an error code, a missing "game" folder gives an empty listing instead of an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir / "game", error))
        if (entry.path().extension() == ".mpq") archives.push_back(entry.path());
    // Directory order is unspecified; sorting the archives here, and the names within each below,
    // keeps the sector order the same from run to run.
    std::sort(archives.begin(), archives.end());
    for (const fs::path& path : archives) {
        HANDLE archive = nullptr;
        if (!SFileOpenArchive(path.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive)) continue;
        SFILE_FIND_DATA found;
        std::vector<std::string> names;
        if (HANDLE find = SFileFindFirstFile(archive, "*", &found, nullptr)) {
            do {
                // Names starting with a parenthesis are the archive's own bookkeeping, such as
                // (listfile), and not game data.
                if (found.cFileName[0] != '(') names.push_back(found.cFileName);
            } while (SFileFindNextFile(find, &found));
            SFileFindClose(find);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            HANDLE file = nullptr;
            if (!SFileOpenFileEx(archive, name.c_str(), 0, &file)) continue;
            Bytes bytes(SFileGetFileSize(file, nullptr));
            DWORD read = 0;
            if (!bytes.empty()) SFileReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            // Keeps only the bytes actually delivered; read stays 0 for an empty file, which is
            // not read at all.
            bytes.resize(read);
            SFileCloseFile(file);
            AddSectors(bytes, sectors);
        }
        SFileCloseArchive(archive);
    }
    fs::remove_all(dir, error);
    return sectors;
}

// The number picks the kind (0 table text, 1 runs, 2 noise, by remainder of 3) and also seeds the
// generator. The standard fixes the output of mt19937, and plain remainders are used instead of
// library distributions, so a given n yields the same bytes everywhere.
Bytes TestKindSector(int n) {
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
            // Colour 0 comes up in about 13 of 36 runs: a third directly, plus 1 in 24 of the
            // rest. Runs of 0 are flat, while the others waver by up to 2 per byte, so colour 10
            // gives a mix of 10, 11 and 12.
            const std::uint8_t colour = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random() % 24);
            for (std::size_t i = 0; i < run; ++i)
                data.push_back(colour == 0 ? 0 : static_cast<std::uint8_t>(colour + random() % 3));
        }
    } else {
        while (data.size() < SectorSize) data.push_back(static_cast<std::uint8_t>(random() % 64));
    }
    // The last word or run may overshoot the sector size, so the excess is cut off here.
    data.resize(SectorSize);
    return data;
}

const std::vector<Sector>& Set(int which) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. The 48 generated sectors are 16 of each kind.
    static const std::map<int, std::vector<Sector>> sets = [] {
        std::map<int, std::vector<Sector>> s;
        s[0] = DemoSectors();
        for (int i = 0; i < 48; ++i) AddSectors(TestKindSector(i), s[1]);
        return s;
    }();
    return sets.at(which);
}

const char* SetName(int which) { return which == 0 ? "demo" : "tests"; }

// {set, dictionary, writer's modes}
kq::ImplodeMode ModeOf(const Sector& s, bool writer) {
    // StormImploder casts this value to the number it passes to implode, so the enum's values must
    // agree with that function's literal types.
    return writer && s.text ? kq::ImplodeMode::Ascii : kq::ImplodeMode::Binary;
}

std::size_t OursOnce(const std::vector<Sector>& sectors, std::uint32_t dictionary, bool writer, kq::Imploder& imploder,
                     Bytes& out) {
    std::size_t size = 0;
    for (const Sector& s : sectors) {
        // Clearing keeps the capacity and makes out.size() below the size of this sector alone.
        out.clear();
        imploder.Implode(s.bytes, ModeOf(s, writer), dictionary, out);
        size += out.size();
    }
    return size;
}

// StormLib's implode with its work area allocated once, as ours keeps its
// working memory.
struct StormImploder {
    std::vector<char> work = std::vector<char>(kq::test::storm_dcl_detail::WorkSize);
    std::size_t Once(const std::vector<Sector>& sectors, unsigned dictionary, bool writer, Bytes& out) {
        std::size_t size = 0;
        for (const Sector& s : sectors) {
            out.clear();
            // A fresh pipe for each sector: implode hands its address back to Read and Write,
            // which is how they reach this input and out.
            kq::test::storm_dcl_detail::Pipe pipe{s.bytes, 0, &out};
            // implode takes the type and dictionary size by address, hence the local copies.
            unsigned type = static_cast<unsigned>(ModeOf(s, writer)), dict = dictionary;
            implode(kq::test::storm_dcl_detail::Read, kq::test::storm_dcl_detail::Write, work.data(), &pipe, &type, &dict);
            size += out.size();
        }
        return size;
    }
};

void Ours(benchmark::State& state) {
    const auto& sectors = Set(static_cast<int>(state.range(0)));
    kq::Imploder imploder;
    Bytes out;
    // Reserved before the loop so that growing the buffer is not timed. Output can exceed the
    // input: at nine bits per binary literal, 4096 unmatched bytes need 4608.
    out.reserve(2 * SectorSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(OursOnce(sectors, static_cast<std::uint32_t>(state.range(1)), state.range(2) != 0, imploder, out));
}

void StormLib(benchmark::State& state) {
    const auto& sectors = Set(static_cast<int>(state.range(0)));
    StormImploder storm;
    Bytes out;
    out.reserve(2 * SectorSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(storm.Once(sectors, static_cast<unsigned>(state.range(1)), state.range(2) != 0, out));
}

void Cases(benchmark::internal::Benchmark* b) {
    // Twelve cases per function. The order of the arguments is the order in which both functions
    // read their ranges and in which main builds its lookup names, so the three must change
    // together.
    for (int set : {0, 1})
        for (int dictionary : {1024, 2048, 4096})
            for (int writer : {0, 1}) b->Args({set, dictionary, writer});
    b->Unit(benchmark::kMillisecond)->MinTime(0.2);
}
BENCHMARK(Ours)->Apply(Cases);
BENCHMARK(StormLib)->Apply(Cases);

}  // namespace

int main(int argc, char** argv) {
    // Fills both sets before any benchmark starts, so running the demo builder and reading its
    // archives stay out of the measurements.
    for (int set : {0, 1}) Set(set);
    kq::bench::MedianReporter r;
    kq::bench::RunInterleaved(argc, argv, r, 5);
    std::printf("\n%zu demo sectors, %zu test-kind sectors; medians of %zu repetitions\n", Set(0).size(), Set(1).size(),
                r.Count("Ours/0/1024/0"));
    for (int set : {0, 1})
        for (int writer : {0, 1})
            for (unsigned dictionary : {1024u, 2048u, 4096u}) {
                kq::Imploder imploder;
                StormImploder storm;
                Bytes out;
                // One extra pass with fresh encoders, made only to count bytes. Both sides see the
                // same sectors and modes, and a size ratio below 1 means ours is smaller.
                const std::size_t ours = OursOnce(Set(set), dictionary, writer != 0, imploder, out);
                const std::size_t theirs = storm.Once(Set(set), dictionary, writer != 0, out);
                const std::string c = "/" + std::to_string(set) + "/" + std::to_string(dictionary) + "/" + std::to_string(writer);
                std::printf("%-5s %-6s dictionary %u: size %zu/%zu = %.4fx, processor time %.2f/%.2f ms = %.2fx (wall %.2fx)\n",
                            SetName(set), writer ? "writer" : "binary", dictionary, ours, theirs,
                            static_cast<double>(ours) / static_cast<double>(theirs), r.Cpu("Ours" + c),
                            r.Cpu("StormLib" + c), r.CpuRatio("Ours" + c, "StormLib" + c),
                            r.WallRatio("Ours" + c, "StormLib" + c));
            }
    return 0;
}
