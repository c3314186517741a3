#pragma once
// Playing a sound through the system's audio output, one sound at a time.
// The samples are copied when play starts; Stop ends it at once.
#include <cstdint>
#include <span>

#include "platform/fault.h"

namespace kq {

struct PcmSound {
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 22050;
    std::uint16_t bitsPerSample = 16;  // 8 (unsigned), 16, 24 or 32 (signed)
    std::span<const std::uint8_t> samples;  // whole frames, little-endian
};

class SoundPlayer {
public:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    ~SoundPlayer();

    // Starts the sound from its beginning, stopping one already playing. A
    // machine without audio output, or a format it cannot take, gives the
    // fault and plays nothing.
    Status Play(const PcmSound& sound);
    void Stop();
    // True until every sample has been handed to the output.
    bool Playing() const;
    // The name of the output driver in use ("pulseaudio", "dummy", ...), or
    // empty before the first Play.
    const char* DriverName() const;

private:
    Status Open(const PcmSound& sound);
    std::uint32_t device_ = 0;
    std::uint32_t openRate_ = 0;
    std::uint16_t openChannels_ = 0;
    bool initialised_ = false;
};

}  // namespace kq
