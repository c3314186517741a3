// Fuzz target for WAV sounds: whatever the bytes, the samples lie inside
// them and every frame and waveform column can be read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "sound/wav_file.h"
#include "sound/waveform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<kq::Fault> warning;
    auto wav = kq::ReadWav("fuzz.wav", bytes, &warning);
    if (!wav) return 0;
    if (!wav->samples.empty() &&
        (wav->samples.data() < data || wav->samples.data() + wav->samples.size() > data + size)) {
        std::fprintf(stderr, "wav fuzz target: samples outside the file\n");
        std::abort();
    }
    if (wav->Playable()) {
        std::int64_t sum = 0;
        for (std::uint64_t f = 0; f < wav->FrameCount(); ++f)
            for (unsigned c = 0; c < wav->format.channels; ++c) sum += wav->Sample(f, c);
        for (unsigned c = 0; c < wav->format.channels && c < 4; ++c) (void)kq::WaveformColumns(*wav, c, 64);
        (void)sum;
    }
    return 0;
}
