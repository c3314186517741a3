#pragma once
// Compressor for the PKWARE DCL implode format, the inverse of Explode
// (archive/explode.h): the stream our explode and every other DCL explode
// read back. The codes are fixed, so the cheapest way of writing an input
// is found exactly over the matches the search sees (a shortest path over
// the input's positions, costs in bits).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kq {

enum class ImplodeMode : std::uint8_t {
    Binary = 0,  // literals as plain 8-bit values
    Ascii = 1,   // literals through the format's literal code (text)
};

// The working memory of the compressor, kept between calls so that a run of
// sectors allocates it once.
class Imploder {
public:
    // Appends the imploded stream of `input` to `out`. dictionarySize is
    // 1024, 2048 or 4096 (anything else is taken as the next one up, at most
    // 4096).
    void Implode(std::span<const std::uint8_t> input, ImplodeMode mode, std::uint32_t dictionarySize,
                 std::vector<std::uint8_t>& out);

private:
    struct Step {
        std::uint16_t length;    // 1 = a literal
        std::uint16_t distance;  // of a repeat
    };
    std::vector<std::uint32_t> cost_;
    std::vector<Step> step_;
    std::vector<std::int32_t> previous4_;
    std::vector<std::int32_t> previous3_;
    std::vector<std::int32_t> previous2_;
    std::vector<Step> path_;
};

// Printable ASCII, tabs and line ends only: what takes the text literals.
bool LooksLikeText(std::span<const std::uint8_t> bytes);

// One stream at a time, without keeping the working memory.
std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> input, ImplodeMode mode,
                                  std::uint32_t dictionarySize);

}  // namespace kq
