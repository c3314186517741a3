// The replay driver of the PCX and BMP fuzz targets (built once for each,
// with PICTURE_FUZZ_BMP for the bitmap one): valid seeds written by the
// tests' own encoders, run through the shared seeded replay (replay_support.h)
// with the formats' marker bytes as tokens. Any compiler; the sanitizers do
// the checking.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/fuzz/replay_support.h"
#include "tests/support/picture_files.h"

namespace {

using kq::fuzz::Bytes;

#ifdef PICTURE_FUZZ_BMP
constexpr const char* Name = "bmp_fuzz_replay";
constexpr std::uint32_t GeneratorSeed = 0xB3F0001;
#else
constexpr const char* Name = "pcx_fuzz_replay";
constexpr std::uint32_t GeneratorSeed = 0x9C70001;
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
                    pixels[y][x] =
                        static_cast<std::uint32_t>(x * 31 + y * 7) & (bits >= 24 ? 0xFFFFFF : (1u << bits) - 1);
            BmpSpec layout{.width = 7, .height = height, .bitsPerPixel = bits, .pixels = pixels};
            if (bits <= 8) layout.colorTable = Bytes(table.begin(), table.begin() + 4 * (1 << bits));
            seeds.push_back(BuildBmp(layout));
        }
    // Run-length coded, 8 and 4 bits: runs, a literal, a jump, row ends.
    for (int bits : {8, 4}) {
        Bytes rle = BuildBmp({.width = 6,
                              .height = 3,
                              .bitsPerPixel = bits,
                              .pixels = std::vector<std::vector<std::uint32_t>>(3, std::vector<std::uint32_t>(6, 1)),
                              .colorTable = Bytes(table.begin(), table.begin() + 4 * (1 << bits))});
        const std::size_t at = kq::LoadLe32(&rle[10]);
        rle.resize(at);
        for (std::uint8_t b : {3, 0x21, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 0x45, 0, 0, 6, 9, 0, 1})
            rle.push_back(b);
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

}  // namespace

int main(int argc, char** argv) {
#ifdef PICTURE_FUZZ_BMP
    const std::vector<std::string> tokens = {"BM", std::string("\x28\0\0\0", 4), std::string("\0\x01", 2)};
#else
    const std::vector<std::string> tokens = {"\x0C", "\xC3\xC5", std::string("\xFF\x00", 2),
                                             std::string("\x0A\x05\x01\x08", 4)};
#endif
    return kq::fuzz::RunSeededReplay(argc, argv, {Name, BuildSeeds(), tokens, 4096, GeneratorSeed});
}
