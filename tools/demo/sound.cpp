// Synthetic WAV sounds.
#include <algorithm>
#include <cstddef>

#include "tools/demo/demo_content.h"

namespace kq::demo {
namespace {

constexpr std::uint32_t kSampleRate = 22050;

void AppendLe16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void AppendLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void AppendTag(Bytes& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A triangle wave from a 32-bit phase accumulator: integer only, so every
// machine writes the same samples.
class TriangleTone {
public:
    // Step is the fraction of a cycle per sample, scaled to 2^32. The shift needs 64 bits. At 441
    // Hz a cycle takes 50 samples, so the step is 2^32 / 50 = 85899345, rounded down.
    explicit TriangleTone(std::uint32_t frequencyHz)
        : step_(static_cast<std::uint32_t>((std::uint64_t{frequencyHz} << 32) / kSampleRate)) {}

    // Returns the sample at the current phase, then advances, so a new tone starts at its trough,
    // -32768. Unsigned overflow of the phase starts the next cycle. The highest value is 32766.
    int Next() {
        const auto x = static_cast<int>(phase_ >> 16);  // 0..65535
        phase_ += step_;
        return x < 32768 ? 2 * x - 32768 : 2 * (65535 - x) - 32768;
    }

private:
    std::uint32_t phase_ = 0;
    std::uint32_t step_;
};

}  // namespace

Bytes MakeToneWav(int channels, std::uint32_t frames, std::uint32_t frequencyHz) {
    // Any other channel count is forced to mono or stereo, the layouts the loop below can write.
    channels = std::clamp(channels, 1, 2);
    const auto blockAlign = static_cast<std::uint32_t>(2 * channels);
    const std::uint32_t dataSize = frames * blockAlign;

    Bytes out;
    out.reserve(44 + dataSize);
    AppendTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
    AppendLe32(out, 36 + dataSize);
    AppendTag(out, "WAVE");
    AppendTag(out, "fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, 1);  // PCM
    AppendLe16(out, static_cast<std::uint32_t>(channels));
    AppendLe32(out, kSampleRate);
    AppendLe32(out, kSampleRate * blockAlign);
    AppendLe16(out, blockAlign);
    AppendLe16(out, 16);
    AppendTag(out, "data");
    AppendLe32(out, dataSize);

    TriangleTone left(frequencyHz);
    TriangleTone right(frequencyHz * 3 / 2);
    // Rises over the first tenth and fades over the last third; peak 0.6.
    const std::uint32_t attack = std::max<std::uint32_t>(frames / 10, 1);
    const std::uint32_t release = std::max<std::uint32_t>(frames / 3, 1);
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::int64_t envelope = 39322;  // 0.6 in 1/65536
        // With 300 frames, attack is 30 and release 100: frames 15 and 250 both get half the peak,
        // 19661. The product needs 64 bits in long sounds.
        if (i < attack) envelope = envelope * i / attack;
        else if (frames - i < release) envelope = envelope * (frames - i) / release;
        // Takes the tone by reference because each call advances its phase; call it once per
        // channel and frame.
        auto sample = [&](TriangleTone& tone) {
            return static_cast<std::uint32_t>(static_cast<std::uint16_t>(tone.Next() * envelope / 65536));
        };
        // Stereo samples interleave, left first.
        AppendLe16(out, sample(left));
        if (channels == 2) AppendLe16(out, sample(right));
    }
    return out;
}

}  // namespace kq::demo
