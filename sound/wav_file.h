#pragma once
// A RIFF WAVE sound: its format chunk and its samples, read from bytes that
// the archive reader has already decompressed (the game's ADPCM and Huffman
// sector compression is undone there).
//
// Layout, little-endian: "RIFF" u32 size "WAVE", then chunks of a 4-byte
// id, a u32 size and the data, padded to an even length. The "fmt " chunk:
//   0 u16 format tag (1 = PCM)   2 u16 channels      4 u32 sample rate
//   8 u32 bytes per second      12 u16 block align  14 u16 bits per sample
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace kq {

struct WavFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

struct WavFile {
    WavFormat format;
    // The sample bytes inside the caller's bytes: whole frames only.
    std::span<const std::uint8_t> samples;
    // The data chunk's size as its header gives it (more than `samples` in
    // a file cut short).
    std::uint32_t declaredDataSize = 0;

    // Samples can be drawn and played: PCM of 8, 16, 24 or 32 bits.
    bool Playable() const;
    std::uint64_t FrameCount() const;
    double Seconds() const;
    // Sample `frame` of `channel`, scaled to -32768..32767. Playable only.
    std::int32_t Sample(std::uint64_t frame, unsigned channel) const;
};

// "PCM", "IMA ADPCM", ... or "format 0xNNNN".
std::string FormatTagName(std::uint16_t tag);

// The sound, or why it cannot be read. A data chunk that runs past the end
// of the file gives what the file holds and a Warning fault beside it
// through `warning`.
Result<WavFile> ReadWav(std::string_view name, std::span<const std::uint8_t> bytes, std::optional<Fault>* warning = nullptr);

}  // namespace kq
