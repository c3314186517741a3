// Drives the DC6 fuzz target without libFuzzer: builds a few valid DC6 files
// with our writer, feeds a fixed-seed stream of mutations of them to the
// target, then replays every file named on the command line (directories:
// every regular file in them).
//
//   dc6_fuzz_replay [count] [file-or-directory...]   count defaults to 50000
//   dc6_fuzz_replay --write-seeds DIR                the seeds, as a corpus
//   dc6_fuzz_replay --dump-round N FILE              the input of round N
//
// The rounds depend only on the seed of the generator, so a round that fails
// can be written out with --dump-round and kept in tests/fuzz/regressions/.
#include <algorithm>
#include <cerrno>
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

#include "platform/byte_reader.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_file.h"
#include "sprites/dc6_layout.h"
#include "sprites/dc6_writer.h"
#include "tests/fuzz/drawing_path.h"
#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::CurrentInput;
using kq::fuzz::ReadWholeFile;
using kq::fuzz::RunTarget;
using kq::fuzz::WriteWholeFile;

using Bytes = std::vector<std::uint8_t>;
// The seeds are built from this value and the mutations from this value plus one. Changing it
// alters both streams, so a round number noted earlier would name another input.
constexpr std::uint32_t GeneratorSeed = 0xDC6F0001;

// Fully specified, unlike the standard distributions, so every compiler
// replays the same rounds.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // std::mt19937 yields 32-bit values, but its result type may be wider, so the cast loses
    // nothing.
    std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
    // 0 .. bound - 1; bound > 0.
    std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

private:
    std::mt19937 engine_;
};

// One frame's pixels: `transparentPercent` of them index 0.
Bytes RandomPixels(Random& random, int width, int height, std::uint32_t transparentPercent) {
    // A zero width or height gives no pixels and takes nothing from the generator.
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Each pixel takes one draw, and a second one only when it is not index 0. The second gives 1
    // .. 255, so index 0 comes from the percentage alone: 0 gives none, 100 gives nothing else.
    for (std::uint8_t& p : pixels)
        p = random.Below(100) < transparentPercent ? 0 : static_cast<std::uint8_t>(1 + random.Below(255));
    return pixels;
}

// What BuildSeed is asked for, not pixels. A width or height of 0 is allowed and makes an empty
// frame.
struct SeedFrame {
    int width;
    int height;
    std::uint32_t transparentPercent;
};

// Callers pass directions x framesPerDirection frames, such as 2 x 3 with six entries. All pixels
// are drawn before the first offset, so merging the two loops would change the seeds.
Bytes BuildSeed(Random& random, int directions, int framesPerDirection, const std::vector<SeedFrame>& frames) {
    std::vector<Bytes> pixels;
    std::vector<kq::Dc6FrameImage> images;
    pixels.reserve(frames.size());
    for (const SeedFrame& f : frames) pixels.push_back(RandomPixels(random, f.width, f.height, f.transparentPercent));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Below(41) gives 0 .. 40, so left falls in -20 .. 20 and top in -30 .. 10: frames lie on
        // both sides of their origin.
        const int left = static_cast<int>(random.Below(41)) - 20;
        const int top = static_cast<int>(random.Below(41)) - 30;
        images.push_back({{pixels[i], frames[i].width, frames[i].height}, left, top});
    }
    const kq::CountedVector<std::uint8_t> built = kq::BuildDc6File(directions, framesPerDirection, images);
    // An empty result counts as failure even for the seed with no frames. The run stops here,
    // since a shorter seed list would change which seed each round picks.
    if (built.empty()) {
        std::fprintf(stderr, "dc6_fuzz_replay: a seed could not be built\n");
        std::exit(2);
    }
    return Bytes(built.begin(), built.end());
}

// Valid files of the shapes the game has: a single frame, animations in
// several directions with transparency and offsets, rows longer than one
// run or one skip, empty frames, a page of 256-pixel blocks, no frames.
std::vector<Bytes> BuildSeeds() {
    // One generator runs through all the seeds, so a change to one seed's frames shifts the random
    // content of those after it. Adding or removing a seed also changes the rounds, because they
    // pick a seed modulo the count.
    Random random(GeneratorSeed);
    std::vector<Bytes> seeds;
    seeds.push_back(BuildSeed(random, 1, 1, {{5, 4, 0}}));

    std::vector<SeedFrame> animation;
    // Braced initialisers are evaluated left to right, so the width (1 .. 20) is drawn before the
    // height (1 .. 12) with every compiler.
    for (int i = 0; i < 8; ++i)
        animation.push_back({1 + static_cast<int>(random.Below(20)), 1 + static_cast<int>(random.Below(12)), 35});
    seeds.push_back(BuildSeed(random, 4, 2, animation));

    seeds.push_back(BuildSeed(random, 2, 3, {{9, 6, 60}, {0, 3, 0}, {7, 0, 0}, {3, 3, 100}, {12, 2, 10}, {1, 1, 0}}));
    // A literal run holds at most 127 pixels, so a 300-pixel row without index 0 needs at least
    // three runs.
    seeds.push_back(BuildSeed(random, 1, 2, {{300, 2, 0}, {400, 2, 97}}));
    // Two rows of blocks: the first row 256 high, so the page goes on.
    seeds.push_back(BuildSeed(random, 1, 4, {{256, 256, 99}, {8, 256, 99}, {256, 3, 90}, {8, 3, 50}}));
    seeds.push_back(BuildSeed(random, 0, 0, {}));
    return seeds;
}

// 32-bit values that sit on the edges of the index's checks.
std::uint32_t InterestingValue(Random& random, std::uint32_t fileSize, std::uint32_t old) {
    const std::uint32_t fixed[] = {0,      1,          2,          0x7F,       0x80,       0xFF,       0x100,
                                   0xFFFF, 0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 256,
                                   65535,  65536,      24,         28,         32,         36};
    // The last three cases rely on unsigned wrap-around: with an old value of 0 and a draw of 0,
    // the default case gives 0xFFFFFFFC, which is a useful edge too.
    switch (random.Below(4)) {
        case 0: return fixed[random.Below(std::size(fixed))];
        // From four below the file size to four above it.
        case 1: return fileSize + random.Below(9) - 4;
        // Within two bytes of the last offset at which a whole frame header still fits.
        case 2: return fileSize - kq::Dc6FrameHeaderSize + random.Below(5) - 2;
        default: return old + random.Below(9) - 4;
    }
}

// A 4-byte field of the file's structure: a header field, a frame offset, or
// a field of a frame header the table points at; a random place when the
// structure is gone.
std::size_t StructuralField(Random& random, const Bytes& bytes) {
    if (bytes.empty()) return 0;
    // Too short to hold the counts read below. The position may have fewer than four bytes after
    // it, so callers must check before they load or store.
    if (bytes.size() < kq::Dc6HeaderSize) return random.Below(static_cast<std::uint32_t>(bytes.size()));
    const std::uint32_t entries = static_cast<std::uint32_t>((bytes.size() - kq::Dc6HeaderSize) / 4);
    // Mutated counts can both be 0xFFFFFFFF, and only a 64-bit product holds that without
    // wrapping.
    const std::uint64_t listed = static_cast<std::uint64_t>(kq::LoadLe32(&bytes[16])) * kq::LoadLe32(&bytes[20]);
    // The counts may promise more entries than the file has room for. The smaller number keeps the
    // chosen entry inside the bytes.
    const std::uint32_t tableEntries = static_cast<std::uint32_t>(std::min<std::uint64_t>(listed, entries));
    const std::uint32_t kind = random.Below(3);
    if (kind == 0 || tableEntries == 0) return 4 * random.Below(kq::Dc6HeaderSize / 4);
    const std::size_t entry = kq::Dc6HeaderSize + 4 * static_cast<std::size_t>(random.Below(tableEntries));
    if (kind == 1) return entry;
    const std::uint32_t offset = kq::LoadLe32(&bytes[entry]);
    // The offset may itself have been mutated. The size is tested first because the subtraction
    // would wrap for a short file; when no whole header fits at the offset, the table entry is
    // returned instead.
    if (bytes.size() < kq::Dc6FrameHeaderSize || offset > bytes.size() - kq::Dc6FrameHeaderSize) return entry;
    return offset + 4 * random.Below(kq::Dc6FrameHeaderSize / 4);
}

// Applies one to four edits, each to the result of the one before, so an early cut or insertion
// changes what later edits see as structure.
void Mutate(Random& random, Bytes& bytes) {
    const std::uint32_t edits = 1 + random.Below(4);
    for (std::uint32_t e = 0; e < edits; ++e) {
        // Read again for every edit, since the cases below can grow, shrink or empty the bytes.
        const auto size = static_cast<std::uint32_t>(bytes.size());
        switch (random.Below(8)) {
            case 0:
                // Both draws share one statement, but an assignment evaluates its right side first
                // since C++17, so the bit is chosen before the byte on every compiler.
                if (size) bytes[random.Below(size)] ^= static_cast<std::uint8_t>(1u << random.Below(8));
                break;
            case 1:
                if (size) bytes[random.Below(size)] = static_cast<std::uint8_t>(random.Next());
                break;
            case 2: {
                const std::uint32_t count = 1 + random.Below(8);
                // The extra one allows insertion at the end, and keeps the bound above zero when
                // the bytes are empty.
                const std::uint32_t at = random.Below(size + 1);
                for (std::uint32_t i = 0; i < count; ++i)
                    bytes.insert(bytes.begin() + at, static_cast<std::uint8_t>(random.Next()));
                break;
            }
            case 3:
                if (size) {
                    const std::uint32_t at = random.Below(size);
                    // Limits the cut to what is left: with 20 bytes, position 15 and a drawn
                    // length of 12, five bytes go.
                    const std::uint32_t count = std::min(size - at, 1 + random.Below(16));
                    bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
                }
                break;
            // Only ever shortens: the new size is 0 .. size.
            case 4: bytes.resize(random.Below(size + 1)); break;
            case 5:
            // Two of the eight choices land here, so structural fields are hit twice as often as
            // by any other single kind of edit.
            case 6: {
                const std::size_t at = StructuralField(random, bytes);
                if (at + 4 > bytes.size()) break;
                kq::StoreLe32(&bytes[at], InterestingValue(random, size, kq::LoadLe32(&bytes[at])));
                break;
            }
            default:
                // One frame offset copied onto another: frames that share a header.
                if (size >= kq::Dc6HeaderSize + 8) {
                    // Rounded down to a multiple of four, so 30 becomes 28. The source can also be
                    // a header field or a field of a frame header.
                    const std::size_t from = StructuralField(random, bytes) & ~std::size_t{3};
                    // Any four-byte slot after the file header, whether or not the counts list it
                    // as a table entry.
                    const std::size_t to = kq::Dc6HeaderSize + 4 * random.Below((size - kq::Dc6HeaderSize) / 4);
                    // The source and the target can be the same slot, hence memmove.
                    if (from + 4 <= bytes.size() && to + 4 <= bytes.size())
                        std::memmove(&bytes[to], &bytes[from], 4);
                }
                break;
        }
    }
}

// Whether the index accepts the bytes, without a report.
bool Indexes(const Bytes& bytes) {
    // Declared before the file, so it is in place while the bytes are indexed and is destroyed
    // after the file.
    kq::ScopedRecordingMessageBoxes boxes;
    const kq::Dc6File file(bytes);
    return file.Damage().empty();
}

struct Options {
    unsigned long count = 50000;
    std::vector<std::string> paths;
    std::string seedFolder;
    // Negative means no dump was asked for, as 0 is a valid round.
    long dumpRound = -1;
    std::string dumpFile;
};

bool ParseCount(const char* text, unsigned long& value) {
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtoul(text, &end, 10);
    // The end pointer rejects text without digits and text with a tail, such as "12abc".
    return errno == 0 && end != text && *end == '\0';
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Without its operand the option fails this test and falls through to the refusal of
        // arguments that start with a dash.
        if (arg == "--write-seeds" && i + 1 < argc) {
            options.seedFolder = argv[++i];
        } else if (arg == "--dump-round" && i + 2 < argc) {
            unsigned long round = 0;
            if (!ParseCount(argv[++i], round)) return false;
            options.dumpRound = static_cast<long>(round);
            options.dumpFile = argv[++i];
        } else if (arg.starts_with("-")) {
            return false;
        } else if (i != 1 || !ParseCount(argv[i], options.count)) {
            // Only the first argument can be a count; a number in a later place is taken as a
            // path.
            options.paths.emplace_back(arg);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kq::fuzz::ExitUnlessTheDrawingPathRuns("dc6_fuzz_replay");
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [count] [file-or-directory...]\n"
                     "       %s --write-seeds DIR\n"
                     "       %s --dump-round N FILE\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const std::vector<Bytes> seeds = BuildSeeds();

    if (!options.seedFolder.empty()) {
        // A failure to create the folder is not reported here; it shows when the first seed cannot
        // be written.
        std::error_code error;
        std::filesystem::create_directories(options.seedFolder, error);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            const std::filesystem::path path =
                std::filesystem::path(options.seedFolder) / ("seed-" + std::to_string(i) + ".dc6");
            if (!WriteWholeFile(path, seeds[i])) {
                std::fprintf(stderr, "dc6_fuzz_replay: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf("dc6_fuzz_replay: %zu seeds written to %s\n", seeds.size(), options.seedFolder.c_str());
        return 0;
    }

    Random random(GeneratorSeed + 1);
    // Each call advances the shared generator, so a round's number is the count of calls before
    // it. The dump and the replay must both call this once a round and draw nothing else from the
    // generator.
    auto nextInput = [&] {
        Bytes bytes = seeds[random.Below(static_cast<std::uint32_t>(seeds.size()))];
        Mutate(random, bytes);
        return bytes;
    };
    if (options.dumpRound >= 0) {
        // Rounds take differing numbers of draws, so the earlier ones must be made and dropped:
        // for round 3, three inputs are discarded and the fourth is written.
        for (long round = 0; round < options.dumpRound; ++round) nextInput();
        const Bytes bytes = nextInput();
        if (!WriteWholeFile(options.dumpFile, bytes)) {
            std::fprintf(stderr, "dc6_fuzz_replay: cannot write %s\n", options.dumpFile.c_str());
            return 1;
        }
        std::printf("dc6_fuzz_replay: round %ld (%zu bytes) written to %s\n", options.dumpRound, bytes.size(),
                    options.dumpFile.c_str());
        return 0;
    }

    kq::fuzz::ReportFailedInputs();

    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // Set before the target runs, so that the text names the input in hand if it fails. The
        // number matches the one in the seed's file name under --write-seeds.
        std::snprintf(CurrentInput, sizeof CurrentInput, "dc6_fuzz_replay: failed on seed %zu\n", i);
        RunTarget(seeds[i]);
    }

    unsigned long indexed = 0;
    for (unsigned long round = 0; round < options.count; ++round) {
        const Bytes bytes = nextInput();
        std::snprintf(CurrentInput, sizeof CurrentInput,
                      "dc6_fuzz_replay: failed on round %lu; keep its input with --dump-round %lu FILE\n", round,
                      round);
        // Indexes the bytes separately from the target, purely for the closing count of how many
        // mutations left a file undamaged. The text is set first because a failure can happen here
        // as well.
        if (Indexes(bytes)) ++indexed;
        RunTarget(bytes);
    }

    unsigned long replayed = 0;
    for (const std::string& name : options.paths) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // A name that does not exist is not a directory, so it goes on as a single file and fails
        // when read.
        if (std::filesystem::is_directory(name, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            // Directory iteration has no specified order; sorting keeps the replay order the same
            // between runs.
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(name);
        }
        for (const std::filesystem::path& path : files) {
            Bytes bytes;
            if (!ReadWholeFile(path, bytes)) {
                std::fprintf(stderr, "dc6_fuzz_replay: cannot read %s\n", path.c_str());
                return 1;
            }
            std::snprintf(CurrentInput, sizeof CurrentInput, "dc6_fuzz_replay: failed on %s\n", path.c_str());
            RunTarget(bytes);
            ++replayed;
        }
    }
    // The last input has passed, so its name must not be left for a later failure.
    CurrentInput[0] = '\0';
    std::printf("dc6_fuzz_replay: %zu seeds, %lu mutated inputs (%lu indexed as undamaged), %lu files replayed\n",
                seeds.size(), options.count, indexed, replayed);
    return 0;
}
