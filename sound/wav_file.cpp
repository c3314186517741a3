/*
 * Finds the format and sample bytes of a RIFF WAVE sound and turns single samples into signed
 * 16-bit values. ReadWav walks the chunks and stops at the first data chunk, which must follow a
 * format chunk. The WavFile it returns only views the caller's bytes, so those must outlive it.
 * Reading succeeds for compressed formats too; check Playable before calling Sample.
 */
#include "sound/wav_file.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"

namespace kq {

namespace {

Fault WavFault(FaultKind kind, std::string_view name, std::string detail) {
    return Fault{kind, "WAV", std::string(name), std::move(detail)};
}

bool IdIs(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

// The block align test matters because Sample steps by it: 16-bit stereo must give 2 * 2 = 4 bytes
// a frame.
bool WavFile::Playable() const {
    const unsigned bits = format.bitsPerSample;
    return format.formatTag == 1 && format.channels > 0 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
           format.blockAlign == format.channels * (bits / 8);
}

// A default WavFile has block align 0 and counts as having no frames.
std::uint64_t WavFile::FrameCount() const { return format.blockAlign ? samples.size() / format.blockAlign : 0; }

double WavFile::Seconds() const {
    if (format.sampleRate == 0) return 0;
    return static_cast<double>(FrameCount()) / format.sampleRate;
}

// Checks no bounds: frame must be below FrameCount and channel below format.channels.
std::int32_t WavFile::Sample(std::uint64_t frame, unsigned channel) const {
    const unsigned width = format.bitsPerSample / 8;
    const std::uint8_t* p = samples.data() + frame * format.blockAlign + channel * width;
    switch (width) {
        // Centres on 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
        case 1: return (static_cast<std::int32_t>(p[0]) - 128) * 256;  // 8-bit PCM is unsigned
        case 2: return static_cast<std::int16_t>(LoadLe16(p));
        // Wider samples keep their top two bytes; the low byte of 24 bits, or two of 32, are
        // dropped.
        case 3: return static_cast<std::int16_t>(LoadLe16(p + 1));
        default: return static_cast<std::int16_t>(LoadLe16(p + 2));
    }
}

std::string FormatTagName(std::uint16_t tag) {
    switch (tag) {
        case 1: return "PCM";
        case 2: return "Microsoft ADPCM";
        case 3: return "IEEE float";
        case 6: return "A-law";
        case 7: return "mu-law";
        case 0x11: return "IMA ADPCM";
        case 0x55: return "MPEG layer 3";
        default: return FaultDetail("format 0x%04X", tag);
    }
}

// Writes to warning only when the data chunk is cut short; otherwise it is left as it was.
Result<WavFile> ReadWav(std::string_view name, std::span<const std::uint8_t> bytes, std::optional<Fault>* warning) {
    if (bytes.size() < 12 || !IdIs(bytes.data(), "RIFF") || !IdIs(bytes.data() + 8, "WAVE"))
        return WavFault(FaultKind::NotThisKind, name, "it does not begin with RIFF and WAVE");
    WavFile wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = LoadLe32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t left = bytes.size() - body;
        if (IdIs(chunk, "fmt ")) {
            if (size < 16 || left < 16) return WavFault(FaultKind::Damaged, name, "its format chunk is shorter than 16 bytes");
            const std::uint8_t* f = chunk + 8;
            wav.format = {LoadLe16(f), LoadLe16(f + 2), LoadLe32(f + 4), LoadLe32(f + 8), LoadLe16(f + 12),
                          LoadLe16(f + 14)};
            haveFormat = true;
        } else if (IdIs(chunk, "data")) {
            if (!haveFormat) return WavFault(FaultKind::Damaged, name, "its data chunk comes before its format chunk");
            // Also keeps the remainder below from dividing by zero.
            if (wav.format.channels == 0 || wav.format.blockAlign == 0)
                return WavFault(FaultKind::Damaged, name, "its format gives no channels or no block size");
            wav.declaredDataSize = size;
            std::size_t held = size;
            if (size > left) {
                held = left;
                if (warning)
                    *warning = Fault{FaultKind::Damaged, "WAV", std::string(name),
                                     FaultDetail("its data chunk claims %u bytes, the file holds %zu", size, left),
                                     FaultSeverity::Warning};
            }
            // Drops a partial last frame: 10 bytes at block align 4 become 8.
            held -= held % wav.format.blockAlign;
            wav.samples = bytes.subspan(body, held);
            return wav;
        }
        if (size > left) break;
        // Odd chunks carry a pad byte outside their size: a size of 5 advances 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    return WavFault(FaultKind::Damaged, name, haveFormat ? "it has no data chunk" : "it has no format chunk");
}

}  // namespace kq
