// The WAV target's replay driver: seeds are small PCM sounds of each depth,
// with an extra chunk, and an ADPCM one.
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::Bytes;

// Writes the lowest byte first, as RIFF numbers are stored: 22050 is 0x5622, so at width 4 it
// becomes 22 56 00 00.
void Le(Bytes& b, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes Wave(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint16_t align, std::size_t dataSize,
           bool extra) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // The body is one byte long, an odd length, so a zero pad byte follows that the length does
    // not count; the fmt chunk then starts at the even offset 22.
    if (extra) b.insert(b.end(), {'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x', 0});
    b.insert(b.end(), {'f', 'm', 't', ' '});
    Le(b, 16, 4);
    Le(b, tag, 2);
    Le(b, channels, 2);
    Le(b, 22050, 4);
    Le(b, 22050u * align, 4);
    Le(b, align, 2);
    Le(b, bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Le(b, static_cast<std::uint32_t>(dataSize), 4);
    // The cast keeps the value modulo 256, so byte 7 is 259 - 256 = 3 and the samples vary instead
    // of lying flat.
    for (std::size_t i = 0; i < dataSize; ++i) b.push_back(static_cast<std::uint8_t>(i * 37));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Bytes> seeds = {
        Wave(1, 1, 16, 2, 64, false), Wave(1, 2, 16, 4, 64, true), Wave(1, 1, 8, 1, 33, false),
        Wave(1, 2, 24, 6, 60, false), Wave(0x11, 1, 4, 256, 256, false),
    };
    return kq::fuzz::RunSeededReplay(argc, argv, {"wav_fuzz_replay", seeds, {"RIFF", "WAVE", "fmt ", "data"}, 2048, 0x7B100003});
}
