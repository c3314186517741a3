#pragma once
// A sound's picture: for each column of the picture, the lowest and highest
// sample of the frames that column stands for.
#include <cstdint>
#include <vector>

#include "sound/wav_file.h"

namespace kq {

struct WaveColumn {
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Column x covers frames [x * n / columns, (x + 1) * n / columns), at least
// one frame each; empty when the sound has no frames or cannot be played.
std::vector<WaveColumn> WaveformColumns(const WavFile& wav, unsigned channel, int columns);

}  // namespace kq
