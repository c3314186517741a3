/*
 * Reduces one channel to a low and high sample per picture column, reading through WavFile::Sample
 * after checking its preconditions.
 */
#include "sound/waveform.h"

#include <algorithm>

namespace kq {

std::vector<WaveColumn> WaveformColumns(const WavFile& wav, unsigned channel, int columns) {
    const std::uint64_t frames = wav.FrameCount();
    if (columns <= 0 || frames == 0 || !wav.Playable() || channel >= wav.format.channels) return {};
    std::vector<WaveColumn> out(static_cast<std::size_t>(columns));
    for (int x = 0; x < columns; ++x) {
        std::uint64_t first = frames * static_cast<std::uint64_t>(x) / static_cast<std::uint64_t>(columns);
        // Ten frames in four columns give column 1 frames 2 to 4.
        std::uint64_t end = frames * static_cast<std::uint64_t>(x + 1) / static_cast<std::uint64_t>(columns);
        first = std::min(first, frames - 1);
        // With more columns than frames a range can be empty; widening it makes neighbours repeat
        // a frame.
        end = std::max(end, first + 1);
        WaveColumn c{INT32_MAX, INT32_MIN};
        for (std::uint64_t f = first; f < end; ++f) {
            const std::int32_t s = wav.Sample(f, channel);
            c.low = std::min(c.low, s);
            c.high = std::max(c.high, s);
        }
        out[static_cast<std::size_t>(x)] = c;
    }
    return out;
}

}  // namespace kq
