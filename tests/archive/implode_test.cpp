/*
 * Checks the Implode compressor by unpacking its streams again and by comparing their sizes with a
 * reference encoder's. Generated inputs, from empty to 70000 bytes, go through each mode and
 * dictionary size, and both the project's Explode and the reference decoder must give the input
 * back. Explode works through callbacks, so a Pipe carries the compressed input and collects the
 * output between calls. The generators use fixed seeds, which keeps the size comparisons
 * repeatable. The last test pins one tiny stream down to its size and first data byte.
 */
#include "archive/implode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "archive/explode.h"
#include "tests/support/storm_dcl.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// State shared by Read and Write through the userData pointer. The input is only a view, so the
// stream must outlive the Pipe; position never passes the input's end.
struct Pipe {
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    Bytes output;
};

// Hands out at most what is left and returns that count, so a request at the end of the input
// copies nothing and returns 0.
std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& p = *static_cast<Pipe*>(userData);
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(size, p.input.size() - p.position));
    std::copy_n(p.input.begin() + static_cast<std::ptrdiff_t>(p.position), count, buffer);
    p.position += count;
    return count;
}

void Write(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& p = *static_cast<Pipe*>(userData);
    p.output.insert(p.output.end(), buffer, buffer + size);
}

// Returns whatever was written even when Explode reports an error, so callers have to check the
// result as well as the bytes.
Bytes OurExplode(std::span<const std::uint8_t> stream, std::uint32_t* result) {
    Pipe pipe{stream, 0, {}};
    // Static storage keeps the work area off the stack, and one per thread is enough because each
    // call finishes before the next begins.
    alignas(16) static thread_local std::uint8_t work[ExplodeWorkAreaSize];
    *result = Explode(Read, Write, &pipe, work);
    return pipe.output;
}

Bytes Text(std::size_t size) {
    const std::string words[] = {"Name\t", "lvl\t", "mlvl\t", "0\t", "1\t", "255\t", "\r\n", "Act 1 - Town ",
                                 "data\\global\\excel\\", "Hell ", "Nightmare ", "Blood Moor\t", "-1\t", "DS1\t"};
    std::mt19937 random(7);
    Bytes out;
    while (out.size() < size) {
        const std::string& w = words[random() % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
    }
    // The last word usually overshoots, so the text is cut to the exact size, possibly in the
    // middle of a word.
    out.resize(size);
    return out;
}

// Sprite-like: runs of one index, short repeats and noise.
Bytes Binary(std::size_t size) {
    std::mt19937 random(11);
    Bytes out;
    while (out.size() < size) {
        // Kind 0 is a run of one byte and kind 1 a copy of earlier output; the rest is noise from
        // 100 to 123. Kind 1 also falls through to noise until more than 300 bytes exist, which
        // keeps the subtraction below from wrapping.
        const unsigned kind = random() % 4;
        const std::size_t run = 1 + random() % 40;
        if (kind == 0) out.insert(out.end(), run, static_cast<std::uint8_t>(random()));
        else if (kind == 1 && out.size() > 300) {
            const std::size_t from = out.size() - 1 - random() % 300;
            // The source lies 1 to 300 bytes back and may overlap what is being appended: at
            // distance 2 with a run of 5, the last two bytes are repeated as a, b, a, b, a.
            for (std::size_t k = 0; k < run; ++k) out.push_back(out[from + k]);
        } else
            for (std::size_t k = 0; k < run; ++k) out.push_back(static_cast<std::uint8_t>(random() % 24 + 100));
    }
    out.resize(size);
    return out;
}

// Picture rows: long runs of a few colours, each row the one above with a
// few pixels changed. The repeat that reaches furthest lies a row back, far
// down the chain of nearer short repeats inside the runs.
Bytes Picture(std::size_t size, std::size_t width) {
    std::mt19937 random(5);
    Bytes row;
    while (row.size() < width) row.insert(row.end(), 8 + random() % 40, static_cast<std::uint8_t>(random() % 4));
    row.resize(width);
    Bytes out;
    while (out.size() < size) {
        // The changes stay in row, so they add up from one row to the next; at most three pixels
        // differ between neighbours, fewer when a pick repeats a position or a colour.
        for (int k = 0; k < 3; ++k) row[random() % width] = static_cast<std::uint8_t>(random() % 4);
        out.insert(out.end(), row.begin(), row.end());
    }
    out.resize(size);
    return out;
}

Bytes Random(std::size_t size) {
    std::mt19937 random(13);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

TEST(Implode, EveryModeAndDictionarySizeExplodesBackWithOursAndStormLibs) {
    const struct {
        const char* name;
        Bytes bytes;
    } inputs[] = {{"empty", {}},
                  {"one byte", {0x41}},
                  {"two bytes", {0, 0}},
                  {"zeros", Bytes(10000, 0)},
                  {"text", Text(4096)},
                  {"long text", Text(70000)},
                  {"binary", Binary(4096)},
                  {"long binary", Binary(50000)},
                  {"picture rows", Picture(20000, 256)},
                  {"random", Random(4096)},
                  {"every byte", [] {
                       Bytes b;
                       // Three rounds of 256 distinct bytes: nothing repeats in the first, then
                       // everything does at distance 256, within even the smallest dictionary.
                       for (int r = 0; r < 3; ++r)
                           for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
                       return b;
                   }()}};
    for (const auto& input : inputs) {
        for (ImplodeMode mode : {ImplodeMode::Binary, ImplodeMode::Ascii}) {
            for (std::uint32_t dictionary : {1024u, 2048u, 4096u}) {
                const Bytes stream = Implode(input.bytes, mode, dictionary);
                const auto label = std::string(input.name) + " mode " + std::to_string(static_cast<int>(mode)) +
                                   " dictionary " + std::to_string(dictionary);
                // Stops the test before the two header bytes are indexed in a stream too short to
                // hold them.
                ASSERT_GE(stream.size(), 2u);
                EXPECT_EQ(stream[0], static_cast<std::uint8_t>(mode)) << label;
                EXPECT_EQ(stream[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6) << label;
                // A starting value other than success, so a result that was never set is not taken
                // for one.
                std::uint32_t result = 99;
                EXPECT_EQ(OurExplode(stream, &result), input.bytes) << label;
                EXPECT_EQ(result, static_cast<std::uint32_t>(ExplodeOk)) << label;
                bool ok = false;
                EXPECT_EQ(test::StormExplode(stream, &ok), input.bytes) << label;
                EXPECT_TRUE(ok) << label;
            }
        }
    }
}

// The codes are fixed, so the parse that costs fewest bits is found; it
// never comes out longer than StormLib's at the same settings.
TEST(Implode, NeverLargerThanStormLibsImplode) {
    for (const Bytes& input : {Text(4096), Binary(4096), Text(1500), Binary(3000), Bytes(4096, 7), Picture(4096, 200),
                               Picture(4096, 256), Picture(4096, 500)}) {
        for (unsigned mode : {0u, 1u}) {
            for (unsigned dictionary : {1024u, 2048u, 4096u}) {
                // The same mode number goes to both encoders, so the sizes compare like with like.
                const Bytes ours = Implode(input, static_cast<ImplodeMode>(mode), dictionary);
                const Bytes theirs = test::StormImplode(input, mode, dictionary);
                EXPECT_LE(ours.size(), theirs.size()) << "mode " << mode << " dictionary " << dictionary;
            }
        }
    }
}

TEST(Implode, AHandWorkedStream) {
    // "aaaa" in binary mode, dictionary 1024: literal 'a' (flag 0, 8 bits),
    // a repeat of 3 at distance 1 (flag 1, length code 110 for symbol 1:
    // value 0x03 in 2 bits... length 3 is symbol 1), distance symbol 0 (2
    // bits 0b11) and 4 low bits 0, then the end code.
    const Bytes stream = Implode(Bytes{'a', 'a', 'a', 'a'}, ImplodeMode::Binary, 1024);
    std::uint32_t result = 0;
    EXPECT_EQ(OurExplode(stream, &result), (Bytes{'a', 'a', 'a', 'a'}));
    // header, then 9 + (1 + 2 + 2 + 4) + (1 + 7 + 8) = 34 bits: 5 bytes.
    EXPECT_EQ(stream.size(), 2u + 5u);
    // Bits fill each byte from the lowest up: the 0 flag takes bit 0 and the literal starts at bit
    // 1. For 'a', 0x61, that gives 0xC2, and the literal's top bit moves into the next byte.
    EXPECT_EQ(stream[2], static_cast<std::uint8_t>('a' << 1));
}

}  // namespace
}  // namespace kq
