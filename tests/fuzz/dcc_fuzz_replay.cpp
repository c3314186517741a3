// Drives the DCC fuzz target without libFuzzer: builds a few valid DCC files
// with the test encoder, feeds a fixed-seed stream of mutations of them to
// the target, then replays every file named on the command line
// (directories: every regular file in them).
//
//   dcc_fuzz_replay [count] [file-or-directory...]   count defaults to 20000
//   dcc_fuzz_replay --write-seeds DIR                the seeds, as a corpus
//   dcc_fuzz_replay --dump-round N FILE              the input of round N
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

#include "tests/fuzz/drawing_path.h"
#include "tests/fuzz/replay_support.h"
#include "tests/support/dcc_builder.h"

namespace {

using kq::fuzz::CurrentInput;
using kq::fuzz::ReadWholeFile;
using kq::fuzz::RunTarget;
using kq::fuzz::WriteWholeFile;

using Bytes = std::vector<std::uint8_t>;
using kq::test::DccPicture;
// Both the main run and --dump-round start from this value, which lets a round be rebuilt from its
// number alone.
constexpr std::uint32_t GeneratorSeed = 0xDCC00001;

// Rounds pick a seed by its index, so adding, removing or moving one changes the input that a
// given round number stands for.
std::vector<Bytes> BuildSeeds() {
    const std::vector<std::string> figure = {"..12..aa..", ".1221.a1..", "12aa..22.a", "..a...11.a",
                                             "2222..1..a", ".2.2.11...", ".........."};
    const std::vector<std::string> blob = {".55.", "5665", "5665", ".55."};
    std::vector<Bytes> seeds;
    seeds.push_back(kq::test::BuildDcc({{{blob, 0, 3, {}}}}));
    seeds.push_back(kq::test::BuildDcc({{{figure, -5, 3, {}}, {blob, -2, 0, {}}, {figure, -4, 4, {}}}},
                                       {true, true, kq::test::RawCodes::Alternate, false}));
    std::vector<std::vector<DccPicture>> eight;
    for (int d = 0; d < 8; ++d) eight.push_back({{blob, d, 3, {}}, {blob, d, 3, {{0, 0}}}});
    seeds.push_back(kq::test::BuildDcc(eight, {true, false, kq::test::RawCodes::Never, false}));
    seeds.push_back(kq::test::BuildDcc({{{blob, 0, 3, {}}, {{"9999", "9999", "9999", "9999"}, 1, 3, {{0, 0}}}}},
                                       {true, false, kq::test::RawCodes::Never, false}));
    seeds.push_back(kq::test::BuildDcc({{{blob, 0, 3, {}}, {figure, 0, 6, {}}}}, {false, false, kq::test::RawCodes::Never, true}));
    return seeds;
}

// Applies one to four edits in place, each of one of six kinds. Edits build on one another, so the
// size is read anew each time. The kinds that need an existing byte do nothing once the buffer is
// empty, where the remainder by size would divide by zero.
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
            // There is one more position than there are bytes, so the new byte can also go at the
            // end or into an empty buffer.
            case 2: bytes.insert(bytes.begin() + random() % (size + 1), static_cast<std::uint8_t>(random())); break;
            case 3:
                if (size) bytes.erase(bytes.begin() + random() % size);
                break;
            // This never lengthens the file: from 10 bytes the new length is 0 to 10, so it may
            // also vanish or stay whole.
            case 4: bytes.resize(random() % (size + 1)); break;
            // Offsets 2 to 18 are hit, which the size test keeps in range. About a third of the
            // writes are 0xFF, so large field values come up far more often than by chance.
            default:
                // The header fields: counts and direction offsets.
                if (size > 19) bytes[2 + random() % 17] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    kq::fuzz::ExitUnlessTheDrawingPathRuns("dcc_fuzz_replay");
    unsigned long count = 20000;
    std::vector<std::string> paths;
    const std::vector<Bytes> seeds = BuildSeeds();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc) {
            std::filesystem::create_directories(argv[i + 1]);
            for (std::size_t s = 0; s < seeds.size(); ++s)
                if (!WriteWholeFile(std::filesystem::path(argv[i + 1]) / ("seed-" + std::to_string(s) + ".dcc"), seeds[s]))
                    return 1;
            return 0;
        }
        if (arg == "--dump-round" && i + 2 < argc) {
            std::mt19937 random(GeneratorSeed);
            const unsigned long round = std::strtoul(argv[i + 1], nullptr, 10);
            Bytes bytes;
            // Every earlier round must be made again, because rounds draw differing amounts from
            // the generator and its state at round N is known only by going through them. Round 2
            // takes three passes, and the last one's bytes are kept.
            for (unsigned long r = 0; r <= round; ++r) {
                bytes = seeds[random() % seeds.size()];
                Mutate(random, bytes);
            }
            return WriteWholeFile(argv[i + 2], bytes) ? 0 : 1;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i], &end, 10);
        // Only a first argument that is a number to its last character is the count: 500 sets it,
        // 500.dcc is a path.
        if (i == 1 && end != argv[i] && *end == '\0') count = value;
        else paths.emplace_back(arg);
    }

    kq::fuzz::ReportFailedInputs();
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        // Written before the run, since the target aborts on a fault and nothing after the call
        // would execute.
        std::snprintf(CurrentInput, sizeof CurrentInput, "dcc_fuzz_replay: failed on seed %zu\n", s);
        RunTarget(seeds[s]);
    }
    std::mt19937 random(GeneratorSeed);
    for (unsigned long round = 0; round < count; ++round) {
        // This pick and the Mutate call must draw from the generator just as the --dump-round loop
        // does; one extra draw here would make dumped inputs differ from those that ran.
        Bytes bytes = seeds[random() % seeds.size()];
        Mutate(random, bytes);
        std::snprintf(CurrentInput, sizeof CurrentInput,
                      "dcc_fuzz_replay: failed on round %lu; keep its input with --dump-round %lu FILE\n", round, round);
        RunTarget(bytes);
    }
    unsigned long replayed = 0;
    for (const std::string& name : paths) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) {
            // Only .dcc files directly in the directory are taken, while a file named on the
            // command line is taken whatever its extension.
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file() && entry.path().extension() == ".dcc") files.push_back(entry.path());
            // Directory order is unspecified, so sorting keeps the replay order the same between
            // runs.
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(name);
        }
        for (const auto& path : files) {
            Bytes bytes;
            if (!ReadWholeFile(path, bytes)) return 1;
            std::snprintf(CurrentInput, sizeof CurrentInput, "dcc_fuzz_replay: failed on %s\n", path.c_str());
            RunTarget(bytes);
            ++replayed;
        }
    }
    CurrentInput[0] = '\0';
    std::printf("dcc_fuzz_replay: %zu seeds, %lu mutated inputs, %lu files replayed\n", seeds.size(), count, replayed);
    return 0;
}
