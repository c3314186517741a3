// Drives the DT1 or the DS1 fuzz target (LEVEL_FUZZ_DS1) without libFuzzer:
// a few valid files from the test encoder, a fixed-seed stream of mutations
// of them, then every file named on the command line (directories: every
// regular file in them).
//
//   dt1_fuzz_replay|ds1_fuzz_replay [count] [file-or-directory...]
//   ... --write-seeds DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/fuzz/replay_support.h"
#include "tests/support/level_builder.h"

namespace {

using kq::fuzz::Bytes;
using namespace kq::test;

[[maybe_unused]] BlockPicture Pattern(int rows, int seed) {
    BlockPicture p(static_cast<std::size_t>(rows), std::vector<std::uint8_t>(32));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 32; ++c) p[r][c] = static_cast<std::uint8_t>((r * 7 + c * 3 + seed) % 5 == 0 ? 0 : r + c + seed);
    return p;
}

std::vector<Bytes> BuildSeeds() {
    std::vector<Bytes> seeds;
#ifndef LEVEL_FUZZ_DS1
    seeds.push_back(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Pattern(15, 1)), IsometricBlock(32, 8, Pattern(15, 2))}}}));
    seeds.push_back(BuildDt1({BuiltTile{.roofHeight = 20, .height = -64, .width = 64, .orientation = 1,
                                        .blocks = {RunLengthBlock(0, -64, Pattern(32, 3)), RunLengthBlock(32, -32, Pattern(32, 4))}},
                              BuiltTile{.orientation = 15, .blocks = {IsometricBlock(16, 0, Pattern(15, 5))}},
                              BuiltTile{.orientation = 13, .blocks = {}}}));
    seeds.push_back(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Pattern(15, 6))}}}, 6));
#else
    for (int version : {3, 7, 10, 14, 18}) {
        BuiltDs1 level;
        level.version = version;
        level.columns = 3;
        level.rows = 2;
        level.tagType = version >= 10 ? 1 : 0;
        level.files = {"a.dt1", "b.dt1"};
        level.walls = {{Ds1Cell(1, 0, 1), 0, Ds1Cell(2, 0, 2), 0, 0, Ds1Cell(1, 0, 0)}, {0, Ds1Cell(1, 0, 1), 0, 0, 0, 0}};
        level.orientations = {{1, 0, 3, 0, 0, 19}, {0, 15, 0, 0, 0, 0}};
        level.floors = {{Ds1Cell(1, 0, 0), Ds1Cell(1, 0, 1), Ds1Cell(1, 0, 2), Ds1Cell(1, 0, 0), Ds1Cell(1, 0, 1), 0},
                        {Ds1Cell(3, 0, 1), 0, 0, 0, 0, 0}};
        level.shadow = {0, Ds1Cell(1, 0, 1, Ds1ShadowBit), 0, 0, 0, 0};
        level.tag = std::vector<std::uint32_t>(6, 7);
        level.trailer = {1, 2, 3, 4};
        seeds.push_back(BuildDs1(level));
    }
#endif
    return seeds;
}

void Mutate(std::mt19937& random, Bytes& bytes) {
    const std::uint32_t edits = 1 + random() % 4;
    for (std::uint32_t e = 0; e < edits; ++e) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        switch (random() % 6) {
            case 0:
                if (size) bytes[random() % size] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 1:
                if (size) bytes[random() % size] = static_cast<std::uint8_t>(random());
                break;
            case 2: bytes.resize(random() % (size + 1)); break;
            case 3:
                if (size >= 4) {
                    // A 4-byte field set to a value on the edge of a check.
                    const std::uint32_t values[] = {0, 1, 2, 4, 5, 0x7F, 0xFF, 0x100, 0xFFFF, 0x7FFFFFFF,
                                                    0x80000000, 0xFFFFFFFF, size, size - 4, 256, 255, 257};
                    const std::uint32_t at = (random() % (size - 3)) & ~3u;
                    kq::StoreLe32(&bytes[at], values[random() % std::size(values)]);
                }
                break;
            case 4:
                if (size) bytes.insert(bytes.begin() + random() % size, static_cast<std::uint8_t>(random()));
                break;
            default:
                if (size > 8) {
                    const std::uint32_t at = random() % (size - 4);
                    bytes.erase(bytes.begin() + at, bytes.begin() + at + 1 + random() % 4);
                }
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long count = 20000;
    std::vector<std::string> paths;
    const std::vector<Bytes> seeds = BuildSeeds();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc) {
            std::filesystem::create_directories(argv[i + 1]);
            for (std::size_t k = 0; k < seeds.size(); ++k)
                kq::fuzz::WriteWholeFile(std::filesystem::path(argv[i + 1]) / ("seed-" + std::to_string(k)), seeds[k]);
            return 0;
        }
        if (i == 1 && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos)
            count = std::strtoul(arg.c_str(), nullptr, 10);
        else
            paths.push_back(arg);
    }
    kq::fuzz::ReportFailedInputs();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::snprintf(kq::fuzz::CurrentInput, sizeof kq::fuzz::CurrentInput, "level fuzz replay: failed on seed %zu\n", i);
        kq::fuzz::RunTarget(seeds[i]);
    }
    std::mt19937 random(0x1E7E1001);
    for (unsigned long round = 0; round < count; ++round) {
        Bytes bytes = seeds[random() % seeds.size()];
        Mutate(random, bytes);
        std::snprintf(kq::fuzz::CurrentInput, sizeof kq::fuzz::CurrentInput, "level fuzz replay: failed on round %lu\n", round);
        kq::fuzz::RunTarget(bytes);
    }
    unsigned long replayed = 0;
    for (const std::string& name : paths) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(name, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.emplace_back(name);
        }
        for (const auto& path : files) {
            Bytes bytes;
            if (!kq::fuzz::ReadWholeFile(path, bytes)) return 1;
            std::snprintf(kq::fuzz::CurrentInput, sizeof kq::fuzz::CurrentInput, "level fuzz replay: failed on %s\n", path.c_str());
            kq::fuzz::RunTarget(bytes);
            ++replayed;
        }
    }
    kq::fuzz::CurrentInput[0] = '\0';
    std::printf("level fuzz replay: %zu seeds, %lu mutated inputs, %lu files replayed\n", seeds.size(), count, replayed);
    return 0;
}
