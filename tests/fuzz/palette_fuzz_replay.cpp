// Drives the palette fuzz target without libFuzzer: a fixed-seed stream of
// mutations of a few palette files (a pal.dat, colour-map files, PL2s of
// several lengths), cut and grown around the sizes the loaders check, then
// every file named on the command line (directories: every regular file).
//
//   palette_fuzz_replay [count] [file-or-directory...]
//   palette_fuzz_replay --write-seeds DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::Bytes;
using kq::fuzz::CurrentInput;

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
    std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

private:
    std::mt19937 engine_;
};

Bytes Pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + i / 256);
    return bytes;
}

std::vector<Bytes> Seeds() {
    return {Pattern(768, 7),         Pattern(3 * 256, 3),      Pattern(300, 5),  Pattern(1024 + 4 * 256 + 39, 11),
            Pattern(1024 + 256, 13), Pattern(1024 + 255, 17), Pattern(1023, 1), Pattern(0, 1),
            Pattern(8 * 256, 9)};
}

// The lengths the loaders decide on, and their neighbours.
std::size_t InterestingSize(Random& random, std::size_t size) {
    const std::size_t sizes[] = {0, 1, 255, 256, 257, 767, 768, 769, 1023, 1024, 1025, 1279, 1280, 1281, 2047, 2048};
    if (random.Below(2)) return sizes[random.Below(std::size(sizes))];
    const long long grown = static_cast<long long>(size) + static_cast<long long>(random.Below(513)) - 256;
    return grown < 0 || grown > 4096 ? size : static_cast<std::size_t>(grown);
}

void Mutate(Random& random, Bytes& bytes) {
    const std::uint32_t edits = 1 + random.Below(4);
    for (std::uint32_t e = 0; e < edits; ++e) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        switch (random.Below(4)) {
            case 0:
                if (size) bytes[random.Below(size)] = static_cast<std::uint8_t>(random.Next());
                break;
            case 1: bytes.resize(InterestingSize(random, size), static_cast<std::uint8_t>(random.Next())); break;
            case 2:
                bytes.insert(bytes.begin() + random.Below(size + 1), 1 + random.Below(300),
                             static_cast<std::uint8_t>(random.Next()));
                break;
            default:
                if (size) {
                    const std::uint32_t at = random.Below(size);
                    bytes.erase(bytes.begin() + at, bytes.begin() + at + std::min(size - at, 1 + random.Below(300)));
                }
                break;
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
        else if (i == 1 && !arg.empty() && arg.find_first_not_of("0123456789") == std::string_view::npos)
            count = std::strtoul(argv[i], nullptr, 10);
        else paths.emplace_back(arg);
    }
    const std::vector<Bytes> seeds = Seeds();
    if (!seedFolder.empty()) {
        std::filesystem::create_directories(seedFolder);
        for (std::size_t i = 0; i < seeds.size(); ++i)
            kq::fuzz::WriteWholeFile(std::filesystem::path(seedFolder) / ("seed-" + std::to_string(i)), seeds[i]);
        return 0;
    }
    kq::fuzz::ReportFailedInputs();
    Random random(0x9A1E7001);
    for (unsigned long round = 0; round < count; ++round) {
        std::snprintf(CurrentInput, sizeof CurrentInput, "palette_fuzz_replay: failed on round %lu\n", round);
        Bytes bytes = seeds[random.Below(static_cast<std::uint32_t>(seeds.size()))];
        Mutate(random, bytes);
        kq::fuzz::RunTarget(bytes);
    }
    for (const std::string& path : paths) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.emplace_back(path);
        }
        for (const auto& file : files) {
            Bytes bytes;
            if (!kq::fuzz::ReadWholeFile(file, bytes)) {
                std::fprintf(stderr, "palette_fuzz_replay: cannot read %s\n", file.c_str());
                return 2;
            }
            std::snprintf(CurrentInput, sizeof CurrentInput, "palette_fuzz_replay: failed on %s\n", file.c_str());
            kq::fuzz::RunTarget(bytes);
        }
    }
    std::printf("palette_fuzz_replay: %lu rounds and %zu paths passed\n", count, paths.size());
    return 0;
}
