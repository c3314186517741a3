// quillet wav: a sound's format and length, or a picture of its waveform.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/fault_report.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "platform/fault_text.h"
#include "sound/wav_file.h"
#include "sound/waveform.h"
#include "sprites/dib_bitmap.h"
#include "viewers/file_formats.h"

namespace kq::cli {

namespace {

constexpr int PictureWidth = 512;
constexpr int BandHeight = 128;  // per channel
// The three colours are 0x00RRGGBB words stored straight into the 32-bit pixels; Wave, for
// example, is red 0x40, green 0xE0, blue 0xA0.
constexpr std::uint32_t Background = 0x00201810;
constexpr std::uint32_t Axis = 0x00505050;
constexpr std::uint32_t Wave = 0x0040E0A0;

int Report(const Fault& fault) {
    std::fprintf(stderr, "%s\n", CommandLineFaultLine("wav", fault).c_str());
    return ExitStatusFor(fault);
}

void PrintInfo(const WavFile& wav) {
    const WavFormat& f = wav.format;
    std::printf("format\t%s\n", FormatTagName(f.formatTag).c_str());
    std::printf("channels\t%u\n", f.channels);
    std::printf("sample rate\t%u\n", f.sampleRate);
    std::printf("bits per sample\t%u\n", f.bitsPerSample);
    std::printf("block align\t%u\n", f.blockAlign);
    std::printf("bytes per second\t%u\n", f.bytesPerSecond);
    std::printf("data bytes\t%zu\n", wav.samples.size());
    std::printf("frames\t%llu\n", static_cast<unsigned long long>(wav.FrameCount()));
    std::printf("length\t%.3f s\n", wav.Seconds());
}

// One band per channel, its middle line the zero level; each column a
// vertical stroke from the lowest to the highest sample it covers.
int Render(const WavFile& wav, const std::string& name, const std::string& output) {
    // Only drawing needs samples it can decode; PrintInfo runs without this check, so a format
    // refused here can still be described.
    if (!wav.Playable())
        return Report({FaultKind::Unsupported, "WAV", name,
                       "its samples are " + FormatTagName(wav.format.formatTag) + ", not PCM of 8 to 32 bits"});
    // Channels past the eighth are not drawn, which keeps the picture at most 8 * 128 = 1024 rows
    // high.
    const int channels = std::min<int>(wav.format.channels, 8);
    DibBitmap picture(PictureWidth, BandHeight * channels, 32);
    if (!picture.Valid()) return Report(*picture.Problem());
    auto* pixels = reinterpret_cast<std::uint32_t*>(picture.Bits());
    // Counted in pixels, not bytes, because it indexes a 32-bit pointer: 512 pixels take 2048
    // bytes, so the stride is 512.
    const int stride = DibStride(PictureWidth, 32) / 4;
    std::fill(pixels, pixels + stride * BandHeight * channels, Background);
    auto rowOf = [](std::int32_t sample) {
        // Maps the 16-bit range onto one band, high samples to low rows: 32767 gives row 0, 0
        // gives 32767 * 127 / 65535 = 63, and -32768 gives row 127. The clamp keeps a stroke from
        // running into the neighbouring channel's band.
        return std::clamp((32767 - sample) * (BandHeight - 1) / 65535, 0, BandHeight - 1);
    };
    for (int c = 0; c < channels; ++c) {
        const int top = c * BandHeight;
        // The axis goes in first so that the wave paints over it.
        for (int x = 0; x < PictureWidth; ++x) pixels[(top + rowOf(0)) * stride + x] = Axis;
        const auto columns = WaveformColumns(wav, static_cast<unsigned>(c), PictureWidth);
        // Runs over the columns returned, so where there are fewer than 512 the rest of the band
        // shows just the axis. The row of the high value is the smaller one, and equal values
        // still give one pixel.
        for (int x = 0; x < static_cast<int>(columns.size()); ++x)
            for (int y = rowOf(columns[x].high); y <= rowOf(columns[x].low); ++y) pixels[(top + y) * stride + x] = Wave;
    }
    // 32 bits: written as they are, through no palette.
    return WritePicture("wav", output, picture, GreyPaletteEntries()) ? StatusOk : StatusFailed;
}

}  // namespace

int RunWav(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine("wav", args, status);
    if (!line) return status;
    // Checked before the file is read, so a wrong output name fails at once.
    if (line->render && !IsPictureName(line->options.output))
        return UsageError("wav", "render needs -o OUT.png or OUT.ppm");
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int s = ReadSprite("wav", line->source, bytes, name); s != StatusOk) return s;
    // A view into bytes, which must stay alive and unchanged while file is in use.
    const std::span<const std::uint8_t> file(bytes.data(), bytes.size());
    // The format table's check, as the desktop makes it (the reader tells a
    // file that is no sound, and why).
    if (kq::Status accepted = AcceptAs(FileKind::Sound, name, file); !accepted) return Report(accepted.error());
    std::optional<Fault> warning;
    auto wav = ReadWav(name, file, &warning);
    if (!wav) return Report(wav.error());
    // The status Report returns is dropped here: a warning is printed, but the command goes on and
    // its result decides the exit status.
    if (warning) Report(*warning);
    // PrintInfo returns nothing, so the comma supplies StatusOk for it.
    return line->render ? Render(*wav, name, line->options.output) : (PrintInfo(*wav), StatusOk);
}

}  // namespace kq::cli
