/*
 * Builds WAV files in memory and checks what ReadWav makes of them and what WaveformColumns draws
 * from the result. Small helpers append bytes to a growing buffer, Wave uses them to lay out the
 * chunks, and the tests hand that buffer straight to ReadWav, so nothing is read from disk.
 * Damaged inputs are a good file cut or overwritten at fixed offsets, which hold only while Wave
 * keeps its layout.
 */
#include "sound/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/fault_text.h"
#include "sound/waveform.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first: Le(b, 0x1234, 2) adds 0x34, 0x12. The width must not exceed 4, since
// a shift of 32 or more on a 32-bit value is undefined.
void Le(Bytes& b, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters, so the terminating zero stays out and "fmt " needs its trailing
// space.
void Id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A canonical PCM file; extra chunks before "fmt " and "data" when asked.
Bytes Wave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const Bytes& data, bool listChunk = false,
           std::uint16_t tag = 1, std::uint16_t blockAlign = 0) {
    Bytes b;
    Id(b, "RIFF");
    // Holds the place of the RIFF size, which is known only once the chunks have been written.
    Le(b, 0, 4);
    Id(b, "WAVE");
    if (listChunk) {
        Id(b, "LIST");
        // The size says 3 although 4 bytes follow: RIFF pads odd chunks to an even length without
        // counting the pad, so a reader that skips just 3 bytes misses "fmt ".
        Le(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    Id(b, "fmt ");
    Le(b, 16, 4);
    Le(b, tag, 2);
    Le(b, channels, 2);
    Le(b, rate, 4);
    Le(b, rate * channels * bits / 8, 4);
    // Zero asks for the computed frame size. At 4 bits mono that is 1 * 4 / 8 = 0 in integers,
    // which is why the ADPCM case passes its own 256.
    Le(b, blockAlign ? blockAlign : channels * bits / 8, 2);
    Le(b, bits, 2);
    Id(b, "data");
    Le(b, static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out the 8 bytes of the identifier and of the size itself.
    const auto riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return b;
}

Bytes Samples16(const std::vector<std::int16_t>& s) {
    Bytes b;
    // Going through the unsigned type keeps the two's complement bits: -2000 becomes 0xF830,
    // stored as 0x30, 0xF8.
    for (std::int16_t v : s) Le(b, static_cast<std::uint16_t>(v), 2);
    return b;
}

TEST(WavFile, FormatLengthAndSamplesOfEveryPcmDepth) {
    struct Case {
        std::uint16_t channels, bits;
        Bytes data;
        std::int32_t firstSample, secondFrameChannel0;
    };
    // Samples are expected on a 16-bit scale whatever the depth. 8-bit data is unsigned around
    // 0x80, so 0xFF gives (255 - 128) * 256 = 32512; 24-bit data keeps its upper 16 bits, so 0x00
    // 0x34 0x12 gives 0x1234.
    const Case cases[] = {
        {1, 16, Samples16({1000, -2000, 3000, -4000}), 1000, -2000},
        {2, 16, Samples16({1000, -1, -2000, 5, 7, 8}), 1000, -2000},
        {1, 8, {0x80, 0xFF, 0x00, 0x81}, 0, 127 * 256},
        {1, 24, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}, 0x1234, -1},
    };
    for (const Case& c : cases) {
        // The extra LIST chunk moves "fmt " from offset 12 to 24, so the reader has to walk the
        // chunks.
        const Bytes file = Wave(c.channels, c.bits, 22050, c.data, true);
        auto wav = ReadWav("t.wav", file);
        ASSERT_TRUE(wav) << DescribeFault(wav.error());
        EXPECT_TRUE(wav->Playable());
        EXPECT_EQ(wav->format.channels, c.channels);
        // The stereo case has 12 bytes at 4 bytes a frame: 3 frames.
        EXPECT_EQ(wav->FrameCount(), c.data.size() / (c.channels * c.bits / 8));
        EXPECT_DOUBLE_EQ(wav->Seconds(), static_cast<double>(wav->FrameCount()) / 22050);
        EXPECT_EQ(wav->Sample(0, 0), c.firstSample) << c.bits;
        EXPECT_EQ(wav->Sample(1, 0), c.secondFrameChannel0) << c.bits;
    }
}

TEST(WavFile, BadHeadersSayWhatIsWrongAndACutDataChunkIsAWarning) {
    const Bytes good = Wave(1, 16, 11025, Samples16({1, 2, 3, 4, 5, 6}));
    struct Case {
        const char* what;
        Bytes bytes;
        FaultKind kind;
        const char* detail;
    };
    // Without a LIST chunk the "data" identifier starts at 12 + 8 + 16 = 36, so this cut keeps the
    // whole format chunk and nothing after it.
    Bytes noData(good.begin(), good.begin() + 36);
    Bytes zeroChannels = good;
    // Offset 22 is the low byte of the channel count, 32 that of the frame size and 16 that of the
    // format chunk's size; the high bytes are already zero.
    zeroChannels[22] = 0;
    zeroChannels[32] = 0;
    Bytes shortFormat = good;
    shortFormat[16] = 8;
    const Case cases[] = {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, FaultKind::NotThisKind, "RIFF and WAVE"},
        {"no data chunk", noData, FaultKind::Damaged, "no data chunk"},
        {"no channels", zeroChannels, FaultKind::Damaged, "no channels"},
        {"short format", shortFormat, FaultKind::Damaged, "shorter than 16 bytes"},
    };
    for (const Case& c : cases) {
        auto wav = ReadWav("t.wav", c.bytes);
        ASSERT_FALSE(wav) << c.what;
        EXPECT_EQ(wav.error().kind, c.kind) << c.what;
        EXPECT_NE(wav.error().detail.find(c.detail), std::string::npos) << c.what << ": " << wav.error().detail;
    }

    Bytes cut(good.begin(), good.end() - 3);  // 4.5 samples left: 4 whole frames
    std::optional<Fault> warning;
    auto wav = ReadWav("cut.wav", cut, &warning);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->FrameCount(), 4u);
    // The cut shows up in the optional third argument while the call itself still succeeds.
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->severity, FaultSeverity::Warning);

    // An ADPCM sound reads (its format is shown) but is not drawn.
    auto adpcm = ReadWav("a.wav", Wave(1, 4, 22050, Bytes(512, 0x11), false, 0x11, 256));
    ASSERT_TRUE(adpcm);
    EXPECT_FALSE(adpcm->Playable());
    EXPECT_EQ(FormatTagName(adpcm->format.formatTag), "IMA ADPCM");
    EXPECT_TRUE(WaveformColumns(*adpcm, 0, 10).empty());

    // The fixed seed gives the same 3000 damaged files on every run. Each has up to three bytes
    // replaced and is then cut to a length from 0 to its full size. Nothing is expected of the
    // results; the round passes when reading and drawing return.
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        for (int k = 0; k < 3; ++k) b[random() % b.size()] = static_cast<std::uint8_t>(random());
        b.resize(random() % (b.size() + 1));
        auto r = ReadWav("r.wav", b);
        if (r && r->Playable()) (void)WaveformColumns(*r, 0, 7);
    }
}

TEST(Waveform, EachColumnSpansTheSamplesItCovers) {
    // 1000 frames of a sine: column x of 10 covers frames 100x .. 100x + 99.
    std::vector<std::int16_t> s;
    // The peak of 20000 fits in 16 bits, and 1000 steps of 0.013 cover 13 radians, about two full
    // waves, so columns see rising, falling and turning stretches.
    for (int i = 0; i < 1000; ++i) s.push_back(static_cast<std::int16_t>(std::lround(20000 * std::sin(i * 0.013))));
    const Bytes file = Wave(1, 16, 22050, Samples16(s));
    auto wav = ReadWav("sine.wav", file);
    ASSERT_TRUE(wav);
    const auto columns = WaveformColumns(*wav, 0, 10);
    ASSERT_EQ(columns.size(), 10u);
    for (int x = 0; x < 10; ++x) {
        const auto [low, high] = std::minmax_element(s.begin() + 100 * x, s.begin() + 100 * x + 100);
        EXPECT_EQ(columns[x].low, *low) << x;
        EXPECT_EQ(columns[x].high, *high) << x;
    }
    // More columns than frames: every column still shows one frame.
    const auto wide = WaveformColumns(*wav, 0, 3000);
    ASSERT_EQ(wide.size(), 3000u);
    // Column 2999 falls on frame 2999 * 1000 / 3000 = 999, the last one.
    EXPECT_EQ(wide[2999].low, s[999]);
    EXPECT_TRUE(WaveformColumns(*wav, 1, 10).empty());  // no second channel
}

}  // namespace
}  // namespace kq
