// quillet wav on the demo's sounds, stored in the archives with the game's
// lossy ADPCM compression; the samples to expect are StormLib's decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/cli/demo_folder.h"
#include "tests/cli/ppm_reading.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

// Holds quillet's wav info and wav render against the samples StormLib decodes from the same
// archive entry. The first test works out from those samples which rows a column of the waveform
// must fill and compares them with the rendered pixels. The second gives a RIFF file of another
// type, refused with status 2, and a sound cut in half, still drawn but with a warning.
const char* const StereoSound = "data\\global\\sfx\\misc\\demostereo.wav";

// A frame is 4 bytes, a 16-bit sample for each of two channels: frame 10 of channel 1 starts at 44
// + 40 + 2 = 86. There is no bounds check, so the caller keeps `frame` below the frame count.
std::int16_t SampleAt(const std::vector<std::uint8_t>& wav, std::size_t frame, int channel) {
    const std::size_t at = 44 + frame * 4 + channel * 2;  // the demo's canonical 44-byte header
    // Low byte first; the cast brings back the sign, so FF FF becomes 65535 and then -1.
    return static_cast<std::int16_t>(wav[at] | wav[at + 1] << 8);
}

TEST(QuilletWav, InfoAndWaveformFollowTheDecodedSamples) {
    const std::string archive = Demo().path("game/d2exp.mpq");
    auto decoded = test::StormReadFile(archive, StereoSound);
    ASSERT_TRUE(decoded);
    const std::size_t frames = (decoded->size() - 44) / 4;

    auto info = RunProgram(QUILLET_PROGRAM, {"wav", "info", archive, StereoSound});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("format\tPCM\nchannels\t2\nsample rate\t22050\nbits per sample\t16\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("frames\t" + std::to_string(frames) + "\n"), std::string::npos) << info.out;

    test::TempDir dir;
    auto render = RunProgram(QUILLET_PROGRAM, {"wav", "render", archive, StereoSound, "-o", dir.path("w.ppm")});
    ASSERT_EQ(render.status, 0) << render.err;
    const test::PpmPicture picture = test::ReadPpm(dir.path("w.ppm"));
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 256);
    const int wave = 0x40;  // the stroke's red
    for (int channel = 0; channel < 2; ++channel) {
        for (int x : {0, 1, 100, 255, 300, 511}) {
            std::int16_t low = INT16_MAX, high = INT16_MIN;
            // Column x covers its 512th share of the frames, and the max gives it at least one:
            // with 100 frames, column 1 would run from 0 to 0 and reads frame 0 instead.
            for (std::size_t f = frames * x / 512; f < std::max(frames * (x + 1) / 512, frames * x / 512 + 1); ++f) {
                low = std::min(low, SampleAt(*decoded, f, channel));
                high = std::max(high, SampleAt(*decoded, f, channel));
            }
            // 32767 lands on row 0, silence on row 63 and -32768 on row 127, so the highest sample
            // gives the top row.
            const int top = (32767 - high) * 127 / 65535, bottom = (32767 - low) * 127 / 65535;
            for (int y = 0; y < 128; ++y) {
                const bool stroke = picture.Red(x, channel * 128 + y) == wave;
                EXPECT_EQ(stroke, y >= top && y <= bottom) << "channel " << channel << " column " << x << " row " << y;
            }
        }
    }
}

TEST(QuilletWav, ANonSoundAndACutSoundAreReportedInOneLine) {
    test::TempDir dir;
    test::WriteFile(dir.path("not.wav"), std::string_view("RIFF\0\0\0\0AVI LIST", 16));
    auto decoded = test::StormReadFile(Demo().path("game/d2exp.mpq"), StereoSound);
    ASSERT_TRUE(decoded);
    // The header is kept whole and still promises the full length, so the samples end early.
    test::WriteFile(dir.path("cut.wav"), std::span(decoded->data(), decoded->size() / 2));

    auto wrong = RunProgram(QUILLET_PROGRAM, {"wav", "info", dir.path("not.wav")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("quillet wav: "), std::string::npos);
    EXPECT_NE(wrong.err.find("not a WAV file: it does not begin with RIFF and WAVE"), std::string::npos) << wrong.err;

    auto cut = RunProgram(QUILLET_PROGRAM, {"wav", "render", dir.path("cut.wav"), "-o", dir.path("cut.png")});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.err.find("quillet wav: warning: "), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("the file holds"), std::string::npos) << cut.err;
}

}  // namespace
}  // namespace kq
