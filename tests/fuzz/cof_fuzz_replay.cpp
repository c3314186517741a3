// Drives the COF fuzz target without libFuzzer: builds a few valid COF files
// with the test writer, feeds a fixed-seed stream of mutations of them to the
// target, then replays every file named on the command line (directories:
// every regular .cof file in them).
//
//   cof_fuzz_replay [count] [file-or-directory...]   count defaults to 20000
//   cof_fuzz_replay --write-seeds DIR                the seeds, as a corpus
//   cof_fuzz_replay --dump-round N FILE              the input of round N
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "tests/fuzz/replay_support.h"
#include "tests/support/cof_builder.h"

namespace {

using kq::fuzz::CurrentInput;
using kq::fuzz::ReadWholeFile;
using kq::fuzz::RunTarget;
using kq::fuzz::WriteWholeFile;

using Bytes = std::vector<std::uint8_t>;
using kq::test::CofLayerSpec;
using kq::test::CofSpec;
constexpr std::uint32_t GeneratorSeed = 0xC0F00001;

// The target's creature has a head (0, DCC) and a torso (1, DC6) of class HTH.
std::vector<Bytes> BuildSeeds() {
    std::vector<Bytes> seeds;
    CofSpec one;
    one.layers = {{0}};
    seeds.push_back(kq::test::BuildCof(one));
    CofSpec eight;
    eight.directions = 8;
    eight.frames = 3;
    eight.layers = {{1}, {0, 1, 1, 1, 3}, {2}};
    seeds.push_back(kq::test::BuildCof(eight));
    CofSpec four;
    four.directions = 4;
    four.frames = 2;
    four.layers = {{0, 0, 0, 1, 2}, {1}};
    for (int n = 0; n < 4 * 2; ++n) four.drawOrder.insert(four.drawOrder.end(), {std::uint8_t(n % 2), std::uint8_t(1 - n % 2)});
    seeds.push_back(kq::test::BuildCof(four));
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
            case 2: bytes.insert(bytes.begin() + random() % (size + 1), static_cast<std::uint8_t>(random())); break;
            case 3:
                if (size) bytes.erase(bytes.begin() + random() % size);
                break;
            case 4: bytes.resize(random() % (size + 1)); break;
            default:
                // The counts, and the component numbers and flags of the first layers.
                if (size > 3) bytes[random() % 3] = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 20 : random());
                if (size > 40) bytes[28 + random() % 12] = static_cast<std::uint8_t>(random() % 18);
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
        const std::string_view arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc) {
            std::filesystem::create_directories(argv[i + 1]);
            for (std::size_t s = 0; s < seeds.size(); ++s)
                if (!WriteWholeFile(std::filesystem::path(argv[i + 1]) / ("seed-" + std::to_string(s) + ".cof"), seeds[s]))
                    return 1;
            return 0;
        }
        if (arg == "--dump-round" && i + 2 < argc) {
            std::mt19937 random(GeneratorSeed);
            const unsigned long round = std::strtoul(argv[i + 1], nullptr, 10);
            Bytes bytes;
            for (unsigned long r = 0; r <= round; ++r) {
                bytes = seeds[random() % seeds.size()];
                Mutate(random, bytes);
            }
            return WriteWholeFile(argv[i + 2], bytes) ? 0 : 1;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i], &end, 10);
        if (i == 1 && end != argv[i] && *end == '\0') count = value;
        else paths.emplace_back(arg);
    }

    kq::fuzz::ReportFailedInputs();
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        std::snprintf(CurrentInput, sizeof CurrentInput, "cof_fuzz_replay: failed on seed %zu\n", s);
        RunTarget(seeds[s]);
    }
    std::mt19937 random(GeneratorSeed);
    for (unsigned long round = 0; round < count; ++round) {
        Bytes bytes = seeds[random() % seeds.size()];
        Mutate(random, bytes);
        std::snprintf(CurrentInput, sizeof CurrentInput,
                      "cof_fuzz_replay: failed on round %lu; keep its input with --dump-round %lu FILE\n", round, round);
        RunTarget(bytes);
    }
    unsigned long replayed = 0;
    for (const std::string& name : paths) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file() && entry.path().extension() == ".cof") files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(name);
        }
        for (const auto& path : files) {
            Bytes bytes;
            if (!ReadWholeFile(path, bytes)) return 1;
            std::snprintf(CurrentInput, sizeof CurrentInput, "cof_fuzz_replay: failed on %s\n", path.c_str());
            RunTarget(bytes);
            ++replayed;
        }
    }
    CurrentInput[0] = '\0';
    std::printf("cof_fuzz_replay: %zu seeds, %lu mutated inputs, %lu files replayed\n", seeds.size(), count, replayed);
    return 0;
}
