/*
 * Runs a fuzz target without libFuzzer over a repeatable series of inputs: the seeds, mutated
 * copies of them, then files from the command line. RunSeededReplay drives it, and one
 * ReplayRandom supplies both the choice of seed and the edits MutateBytes makes, so the number of
 * a round is enough to rebuild its input. Before an input goes through RunTarget its description
 * is put into CurrentInput, the buffer the abort handler and the sanitizer callback print from.
 * ReportFailedInputs therefore has to run before the first target call.
 */
#pragma once
// What the replay drivers share: whole-file reading and writing, and handing
// one input to the fuzz target the way libFuzzer does.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present when the program is built with a sanitizer: called before it exits
// on a fault.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace kq::fuzz {

using Bytes = std::vector<std::uint8_t>;

// Replaces the contents of bytes. An empty file is a success with an empty vector; false means the
// file could not be opened or the stream went bad while reading.
inline bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A failed open leaves the stream in its failed state, in which the write does nothing, so the one
// test at the end covers both steps.
inline bool WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// What is being replayed, written out when the process dies on it.
inline char CurrentInput[512];

// Runs inside a signal handler or while a sanitizer is ending the process, so it calls write on a
// fixed buffer and neither allocates nor uses stdio. An empty buffer means no input is being run,
// and nothing is printed.
inline void SayWhatFailed() {
    const std::size_t length = std::strlen(CurrentInput);
    if (length != 0 && write(STDERR_FILENO, CurrentInput, length) < 0) return;
}

// The default action is put back before the signal is raised again, so the process still dies of
// the signal and its parent sees an abort, not a normal exit.
inline void SayWhatFailedOnAbort(int signal) {
    SayWhatFailed();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A sanitizer report or an abort then names the input it happened on.
inline void ReportFailedInputs() {
    // The symbol is weak: without a sanitizer its address is null, and calling it untested would
    // crash.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SayWhatFailed);
    std::signal(SIGABRT, SayWhatFailedOnAbort);
}

// An exactly sized copy, so that a read one past the input is caught.
inline void RunTarget(const Bytes& bytes) {
    // The block has at least one byte, but the target is given the true size, 0 for an empty
    // input.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace kq::fuzz

namespace kq::fuzz {

// A generic replay driver for targets whose input is one byte string: a
// fixed-seed stream of mutations of the seeds (bit flips, random bytes,
// inserted and removed runs, 32-bit edge values, the tokens of the format,
// pieces of other seeds), then every file named on the command line
// (directories: every regular file in them).
//
//   NAME [count] [file-or-directory...]
//   NAME --write-seeds DIR        the seeds, as a libFuzzer corpus
//   NAME --dump-round N FILE      the input of round N, for a regression file
struct SeededReplay {
    const char* name;
    // Must not be empty. The position of a seed is the number shown in failure messages and in the
    // names --write-seeds gives.
    std::vector<Bytes> seeds;
    std::vector<std::string> tokens;  // inserted or written over as a whole
    // Tested by the two edits that insert; a seed already longer than this is still run whole.
    std::size_t maxSize = 4096;       // mutations stop growing an input here
    // Round numbers mean the same inputs only while this, the seeds, the tokens and maxSize all
    // stay as they are.
    std::uint32_t generatorSeed = 1;
};

// Fully specified, unlike the standard distributions, so every compiler
// replays the same rounds.
class ReplayRandom {
public:
    explicit ReplayRandom(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(engine_()); }
    // Gives 0 to bound - 1. A bound of 0 gives 0 without taking a number from the engine.
    std::uint32_t Below(std::uint32_t bound) { return bound == 0 ? 0 : Next() % bound; }

private:
    std::mt19937 engine_;
};

// Makes one to four edits in place. An edit that does not fit, such as a bit flip in an empty
// input, is dropped and not drawn again. Adding, removing or reordering draws here changes the
// input of every later round.
inline void MutateBytes(ReplayRandom& random, Bytes& bytes, const SeededReplay& replay) {
    static constexpr std::uint32_t edges[] = {0,          1,          2,          3,          4,      0x7F,
                                              0x80,       0xFF,       0x100,      0xFFF,      0x1000, 0x1001,
                                              0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                              0xFFFFFFFF};
    const std::uint32_t edits = 1 + random.Below(4);
    for (std::uint32_t e = 0; e < edits; ++e) {
        // Read again for each edit, since the one before may have grown, shortened or emptied the
        // input.
        const auto size = static_cast<std::uint32_t>(bytes.size());
        // Nine equally likely draws; 5 and 6 share a body, so writing a 32-bit value is twice as
        // likely as any other edit.
        switch (random.Below(9)) {
            case 0:
                if (size) bytes[random.Below(size)] ^= static_cast<std::uint8_t>(1u << random.Below(8));
                break;
            case 1:
                if (size) bytes[random.Below(size)] = static_cast<std::uint8_t>(random.Next());
                break;
            case 2: {
                const std::uint32_t count = 1 + random.Below(8);
                if (size + count > replay.maxSize) break;
                // The position may equal size, which appends. Every byte goes in at this same
                // position, so the run ends up in reverse order of drawing.
                const std::uint32_t at = random.Below(size + 1);
                for (std::uint32_t i = 0; i < count; ++i)
                    bytes.insert(bytes.begin() + at, static_cast<std::uint8_t>(random.Next()));
                break;
            }
            case 3:
                if (size) {
                    const std::uint32_t at = random.Below(size);
                    // Cut off at the end of the input: with size 10 and at 8, no more than 2 bytes
                    // go.
                    const std::uint32_t count = std::min(size - at, 1 + random.Below(16));
                    bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
                }
                break;
            case 4: bytes.resize(random.Below(size + 1)); break;
            case 5:
            case 6:
                if (size >= 4) {
                    // The last position is size - 4, so all four bytes fit; a 4-byte input leaves
                    // only position 0.
                    const std::uint32_t at = random.Below(size - 3);
                    // Half the time an edge value, otherwise a number from size - 4 to size + 4,
                    // such as 16 to 24 for 20 bytes, to strike lengths and offsets near the end of
                    // the input.
                    std::uint32_t value = random.Below(2) ? edges[random.Below(std::size(edges))]
                                                          : size + random.Below(9) - 4;
                    // Lowest byte first: 0x1001 is written as 01 10 00 00.
                    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
                }
                break;
            case 7:
                if (!replay.tokens.empty()) {
                    const std::string& token = replay.tokens[random.Below(static_cast<std::uint32_t>(replay.tokens.size()))];
                    if (size + token.size() > replay.maxSize) break;
                    const std::uint32_t at = random.Below(size + 1);
                    bytes.insert(bytes.begin() + at, token.begin(), token.end());
                }
                break;
            default: {
                // A piece of another seed over a piece of this input.
                const Bytes& other = replay.seeds[random.Below(static_cast<std::uint32_t>(replay.seeds.size()))];
                if (other.empty() || !size) break;
                const std::uint32_t from = random.Below(static_cast<std::uint32_t>(other.size()));
                const std::uint32_t to = random.Below(size);
                // Limited by what is left of both inputs, so the size does not change: 10 bytes
                // from 6 over 20 bytes at 18 copies at most 2.
                const std::uint32_t count =
                    std::min({static_cast<std::uint32_t>(other.size()) - from, size - to, 1 + random.Below(64)});
                std::memcpy(bytes.data() + to, other.data() + from, count);
                break;
            }
        }
    }
}

// True only if the whole text is a decimal number that fits: empty text, trailing characters and
// overflow are refused.
inline bool ParseReplayCount(const char* text, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// Returns 0 when the chosen work is done, 1 when a file cannot be read or written, 2 for bad usage
// or no seeds. If both modes are given, writing the seeds wins over dumping a round.
inline int RunSeededReplay(int argc, char** argv, const SeededReplay& replay) {
    unsigned long count = 20000;
    std::vector<std::string> paths;
    std::string seedFolder;
    // Negative means no dump was asked for, as round 0 is a valid one.
    long dumpRound = -1;
    std::string dumpFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        unsigned long number = 0;
        if (arg == "--write-seeds" && i + 1 < argc) {
            seedFolder = argv[++i];
        } else if (arg == "--dump-round" && i + 2 < argc && ParseReplayCount(argv[i + 1], number)) {
            dumpRound = static_cast<long>(number);
            dumpFile = argv[i + 2];
            i += 2;
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "usage: %s [count] [file-or-directory...]\n       %s --write-seeds DIR\n"
                                 "       %s --dump-round N FILE\n", argv[0], argv[0], argv[0]);
            return 2;
        } else if (i != 1 || !ParseReplayCount(argv[i], count)) {
            paths.emplace_back(arg);
        }
    }
    // Without seeds Below(0) would give index 0 into an empty vector.
    if (replay.seeds.empty()) {
        std::fprintf(stderr, "%s: no seeds\n", replay.name);
        return 2;
    }
    if (!seedFolder.empty()) {
        // Not examined: if the folder could not be made, the first write fails and reports it.
        std::error_code error;
        std::filesystem::create_directories(seedFolder, error);
        for (std::size_t i = 0; i < replay.seeds.size(); ++i) {
            const std::filesystem::path path = std::filesystem::path(seedFolder) / ("seed-" + std::to_string(i));
            if (!WriteWholeFile(path, replay.seeds[i])) {
                std::fprintf(stderr, "%s: cannot write %s\n", replay.name, path.c_str());
                return 1;
            }
        }
        std::printf("%s: %zu seeds written to %s\n", replay.name, replay.seeds.size(), seedFolder.c_str());
        return 0;
    }

    ReplayRandom random(replay.generatorSeed);
    // Each call continues the same random stream, so the input of round N depends on all the calls
    // before it.
    auto nextInput = [&] {
        Bytes bytes = replay.seeds[random.Below(static_cast<std::uint32_t>(replay.seeds.size()))];
        MutateBytes(random, bytes, replay);
        return bytes;
    };
    if (dumpRound >= 0) {
        // The earlier rounds are built and thrown away to bring the generator to the right state:
        // for round 2, two inputs are discarded and the third is written. The target is not run.
        for (long round = 0; round < dumpRound; ++round) nextInput();
        const Bytes bytes = nextInput();
        if (!WriteWholeFile(dumpFile, bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", replay.name, dumpFile.c_str());
            return 1;
        }
        std::printf("%s: round %ld (%zu bytes) written to %s\n", replay.name, dumpRound, bytes.size(),
                    dumpFile.c_str());
        return 0;
    }

    ReportFailedInputs();
    // The seeds run unchanged and take no random numbers, so round 0 starts from the same state
    // here as in a dump.
    for (std::size_t i = 0; i < replay.seeds.size(); ++i) {
        std::snprintf(CurrentInput, sizeof CurrentInput, "%s: failed on seed %zu\n", replay.name, i);
        RunTarget(replay.seeds[i]);
    }
    for (unsigned long round = 0; round < count; ++round) {
        const Bytes bytes = nextInput();
        std::snprintf(CurrentInput, sizeof CurrentInput,
                      "%s: failed on round %lu; keep its input with --dump-round %lu FILE\n", replay.name, round,
                      round);
        RunTarget(bytes);
    }
    unsigned long replayed = 0;
    for (const std::string& name : paths) {
        std::vector<std::filesystem::path> files;
        // With an error code a missing path is not an exception but counts as no directory; it is
        // then tried as a file and reported as unreadable.
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(name, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            // Directory order is unspecified; sorting makes repeated runs take the files in the
            // same order.
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(name);
        }
        for (const std::filesystem::path& path : files) {
            Bytes bytes;
            if (!ReadWholeFile(path, bytes)) {
                std::fprintf(stderr, "%s: cannot read %s\n", replay.name, path.c_str());
                return 1;
            }
            std::snprintf(CurrentInput, sizeof CurrentInput, "%s: failed on %s\n", replay.name, path.c_str());
            RunTarget(bytes);
            ++replayed;
        }
    }
    // From here on no input is running, so a later abort must not be blamed on the last one.
    CurrentInput[0] = '\0';
    std::printf("%s: %zu seeds, %lu mutated inputs, %lu files replayed\n", replay.name, replay.seeds.size(), count,
                replayed);
    return 0;
}

}  // namespace kq::fuzz
