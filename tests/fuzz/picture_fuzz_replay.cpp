// The replay driver of the PCX and BMP fuzz targets (built once for each,
// with PICTURE_FUZZ_BMP for the bitmap one): valid seeds written by the
// tests' own encoders, a fixed-seed stream of mutations weighted towards the
// header fields, and the files kept in regressions/. Any compiler; the
// sanitizers do the checking.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/fuzz/replay_support.h"
#include "tests/support/picture_files.h"

namespace {

using kq::fuzz::Bytes;
using kq::fuzz::CurrentInput;

#ifdef PICTURE_FUZZ_BMP
constexpr const char* Name = "bmp_fuzz_replay";
constexpr const char* Extension = ".bmp";
constexpr std::uint32_t GeneratorSeed = 0xB3F0001;
// Fields of the two headers, and where the colour table and pixels start.
constexpr std::size_t Fields[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 54};
#else
constexpr const char* Name = "pcx_fuzz_replay";
constexpr const char* Extension = ".pcx";
constexpr std::uint32_t GeneratorSeed = 0x9C70001;
constexpr std::size_t Fields[] = {0, 1, 2, 3, 4, 6, 8, 10, 65, 66, 128};
#endif

std::vector<Bytes> BuildSeeds() {
    using namespace kq::test;
    std::vector<Bytes> seeds;
#ifdef PICTURE_FUZZ_BMP
    Bytes table;
    for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i), 1, 2, 0});
    for (int bits : {1, 4, 8, 24, 32})
        for (int height : {3, -3}) {
            std::vector<std::vector<std::uint32_t>> pixels(3, std::vector<std::uint32_t>(7));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 7; ++x)
                    pixels[y][x] = static_cast<std::uint32_t>(x * 31 + y * 7) & (bits >= 24 ? 0xFFFFFF : (1u << bits) - 1);
            BmpSpec spec{.width = 7, .height = height, .bitsPerPixel = bits, .pixels = pixels};
            if (bits <= 8) spec.colorTable = Bytes(table.begin(), table.begin() + 4 * (1 << bits));
            seeds.push_back(BuildBmp(spec));
        }
    // Run-length coded, 8 and 4 bits: runs, a literal, a jump, row ends.
    for (int bits : {8, 4}) {
        Bytes rle = BuildBmp({.width = 6, .height = 3, .bitsPerPixel = bits,
                              .pixels = std::vector<std::vector<std::uint32_t>>(3, std::vector<std::uint32_t>(6, 1)),
                              .colorTable = Bytes(table.begin(), table.begin() + 4 * (1 << bits))});
        const std::size_t at = kq::LoadLe32(&rle[10]);
        rle.resize(at);
        for (std::uint8_t b : {3, 0x21, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 0x45, 0, 0, 6, 9, 0, 1}) rle.push_back(b);
        kq::StoreLe32(&rle[30], bits == 8 ? 1 : 2);
        seeds.push_back(rle);
    }
#else
    seeds.push_back(BuildPcx({.rows = PatternRows(9, 4), .palette = RampRgb()}));
    seeds.push_back(BuildPcx({.rows = PatternRows(5, 3), .xmin = 3, .ymin = 2, .bytesPerLine = 6}));
    seeds.push_back(BuildPcx({.rows = IndexRows(4, Bytes(70, 0xC7)), .palette = RampRgb()}));
    seeds.push_back(BuildPcx({.rows = {{1}}}));
#endif
    return seeds;
}

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
    std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

private:
    std::mt19937 engine_;
};

void Mutate(Random& random, Bytes& bytes) {
    const std::uint32_t edits = 1 + random.Below(4);
    for (std::uint32_t e = 0; e < edits; ++e) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        switch (random.Below(7)) {
            case 0:
                if (size) bytes[random.Below(size)] ^= static_cast<std::uint8_t>(1u << random.Below(8));
                break;
            case 1:
                if (size) bytes[random.Below(size)] = static_cast<std::uint8_t>(random.Next());
                break;
            case 2: {
                const std::uint32_t at = random.Below(size + 1);
                for (std::uint32_t i = 1 + random.Below(8); i > 0; --i)
                    bytes.insert(bytes.begin() + at, static_cast<std::uint8_t>(random.Next()));
                break;
            }
            case 3:
                if (size) {
                    const std::uint32_t at = random.Below(size);
                    bytes.erase(bytes.begin() + at, bytes.begin() + at + std::min(size - at, 1 + random.Below(16)));
                }
                break;
            case 4: bytes.resize(random.Below(size + 1)); break;
            default: {
                // A header field set to a value on the edge of its checks.
                const std::size_t at = Fields[random.Below(std::size(Fields))];
                const std::uint32_t values[] = {0, 1, 2, 3, 4, 5, 8, 12, 16, 24, 32, 40, 0x7F, 0xC0, 0xFF, 0x100, 0xFFFF,
                                                0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, size, size - 1, size + 1};
                const std::uint32_t v = values[random.Below(std::size(values))];
                const std::size_t width = random.Below(2) ? 4 : 2;
                for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
                    bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long count = 20000;
    std::vector<std::string> paths;
    std::string seedFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc) seedFolder = argv[++i];
        else if (i == 1 && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
            count = std::strtoul(argv[i], nullptr, 10);
        else paths.emplace_back(arg);
    }
    const std::vector<Bytes> seeds = BuildSeeds();
    if (!seedFolder.empty()) {
        std::filesystem::create_directories(seedFolder);
        for (std::size_t i = 0; i < seeds.size(); ++i)
            if (!kq::fuzz::WriteWholeFile(std::filesystem::path(seedFolder) / ("seed-" + std::to_string(i) + Extension),
                                          seeds[i]))
                return 1;
        return 0;
    }
    kq::fuzz::ReportFailedInputs();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::snprintf(CurrentInput, sizeof CurrentInput, "%s: failed on seed %zu\n", Name, i);
        kq::fuzz::RunTarget(seeds[i]);
    }
    Random random(GeneratorSeed);
    for (unsigned long round = 0; round < count; ++round) {
        Bytes bytes = seeds[random.Below(static_cast<std::uint32_t>(seeds.size()))];
        Mutate(random, bytes);
        std::snprintf(CurrentInput, sizeof CurrentInput, "%s: failed on round %lu\n", Name, round);
        kq::fuzz::RunTarget(bytes);
    }
    unsigned long replayed = 0;
    for (const std::string& name : paths) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file() && entry.path().extension() == Extension) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(name);
        }
        for (const auto& path : files) {
            Bytes bytes;
            if (!kq::fuzz::ReadWholeFile(path, bytes)) return 1;
            std::snprintf(CurrentInput, sizeof CurrentInput, "%s: failed on %s\n", Name, path.c_str());
            kq::fuzz::RunTarget(bytes);
            ++replayed;
        }
    }
    CurrentInput[0] = '\0';
    std::printf("%s: %zu seeds, %lu mutated inputs, %lu files replayed\n", Name, seeds.size(), count, replayed);
    return 0;
}
