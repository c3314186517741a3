/*
 * Checks AdpcmDecode in two ways: against StormLib's own decompressor on generated sound, and
 * against short streams worked out by hand. In the first, Sound makes samples, SampleBytes packs
 * them, StormLib compresses them, and both OurDecompress and SCompDecompress unpack the result for
 * comparison. In the second, Stream and Le16 assemble a header, initial samples and code bytes,
 * whose expected output is written as sums of step fractions. Results are compared as signed
 * samples through BytesToSamples, so a failure prints readable numbers.
 */
#include "archive/adpcm.h"

#include <StormLib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "archive/huffman.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<int>;

// Low byte first: -1000 is 0xFC18 and becomes 0x18, 0xFC.
Bytes SampleBytes(const Samples& samples) {
  Bytes bytes;
  for (int s : samples) {
    bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return bytes;
}

// The cast to int16_t restores the sign: 0x18, 0xFC gives 0xFC18, which is -1000. An odd last byte
// is dropped, so a caller that cares about whole samples has to check the size itself.
Samples BytesToSamples(const Bytes& bytes) {
  Samples samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return samples;
}

// 2048 interleaved samples (one 4096-byte sector).
Samples Sound(const std::string& kind, int channels, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  Samples samples;
  // The size is tested once per time step, after a sample for each channel. As 2048 divides evenly
  // by 1 and 2, the result is exactly 2048 samples: 2048 steps in mono, 1024 in stereo.
  for (int i = 0; samples.size() < 2048; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = i / 22050.0;
      double v = 0;
      if (kind == "tone") {
        v = 9000 * std::sin(2 * std::numbers::pi * (440 + 110 * c) * t) + 300 * noise(random);
      } else if (kind == "square") {  // full-scale jumps drive the clamps
        v = ((i / 37) % 2 ? 32767 : -32768);
      } else if (kind == "noise") {
        v = 12000 * noise(random);
      } else if (kind == "fade") {  // quiet tail lowers the step index to its floor
        v = (i < 200 ? 20000 * std::sin(i * 0.3) : 0) + (c == 1 ? 3 : 0);
      }
      // The noise can go past 16 bits, so values are clamped before the conversion, which cuts
      // towards zero.
      samples.push_back(static_cast<int>(std::clamp(v, -32768.0, 32767.0)));
    }
  }
  return samples;
}

// Undoes a SCompCompress result the way the reader does: Huffman first, then
// ADPCM, each into 4096 bytes.
Bytes OurDecompress(const Bytes& compressed) {
  // The first byte is the mask of methods used, so the input must not be empty. With neither bit
  // set, the rest comes back unchanged.
  const std::uint8_t methods = compressed[0];
  Bytes data(compressed.begin() + 1, compressed.end());
  if (methods & MPQ_COMPRESSION_HUFFMANN) {
    Bytes out(4096);
    // The decoder's return value is the number of bytes written; shrinking to it keeps unused
    // zeros from reaching the ADPCM step as codes.
    out.resize(HuffmanDecode(data, out));
    data = out;
  }
  if (methods & (MPQ_COMPRESSION_ADPCM_MONO | MPQ_COMPRESSION_ADPCM_STEREO)) {
    Bytes out(4096);
    out.resize(AdpcmDecode(data, methods & MPQ_COMPRESSION_ADPCM_STEREO ? 2 : 1, out));
    data = out;
  }
  return data;
}

// ADPCM is lossy, so the yardstick is StormLib's output, not the original sound.
TEST(AdpcmDecode, MatchesStormLibOnItsOwnCompressedSound) {
  for (const char* kind : {"tone", "square", "noise", "fade"}) {
    for (int channels : {1, 2}) {
      for (bool huffman : {false, true}) {
        for (int level : {1, 3, 4}) {  // three different shifts
          SCOPED_TRACE(std::string(kind) + ", channels " + std::to_string(channels) +
                       (huffman ? ", with Huffman" : "") + ", level " + std::to_string(level));
          const Bytes original = SampleBytes(Sound(kind, channels, static_cast<unsigned>(level)));
          const unsigned methods = (channels == 1 ? MPQ_COMPRESSION_ADPCM_MONO : MPQ_COMPRESSION_ADPCM_STEREO) |
                                   (huffman ? MPQ_COMPRESSION_HUFFMANN : 0u);
          // SCompCompress takes a non-const input pointer, hence the copy. The sizes go in as
          // capacity and come back as the length produced.
          Bytes in = original;
          Bytes compressed(original.size() * 2);
          int compressedSize = static_cast<int>(compressed.size());
          ASSERT_TRUE(SCompCompress(compressed.data(), &compressedSize, in.data(), static_cast<int>(in.size()),
                                    methods, 0, level));
          compressed.resize(static_cast<std::size_t>(compressedSize));
          // StormLib stores data raw when compression doesn't shrink it, and then there is no mask
          // byte. This check must hold before compressed[0] can be read as the methods.
          ASSERT_LT(compressed.size(), original.size());
          ASSERT_EQ(compressed[0], methods);

          Bytes storm(original.size());
          int stormSize = static_cast<int>(storm.size());
          ASSERT_TRUE(SCompDecompress(storm.data(), &stormSize, compressed.data(), compressedSize));
          storm.resize(static_cast<std::size_t>(stormSize));

          EXPECT_EQ(BytesToSamples(OurDecompress(compressed)), BytesToSamples(storm));
        }
      }
    }
  }
}

Bytes Le16(int value) { return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF)}; }

// Braced parts such as {0, 2} are lists of byte values, not a count and a fill value.
Bytes Stream(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) {
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

// Step sizes used below: index 0 = 7, 36 = 230, 44 = 494 (start), 49 = 796, 52 = 1060, 88 = 32767.
TEST(AdpcmDecode, HandWorkedStreams) {
  // A code byte adds step >> shift, then step for bit 0, step/2 for bit 1, down to step/32 for bit
  // 5; bit 6 subtracts the total. With shift 2 and step 494, 0x01 gives 123 + 494 = 617, and 0x41
  // gives -617. Bytes from 0x80 up are commands: 0x81 raises the step index by 8 (44 to 52, step
  // 1060) and 0x82 lowers it by 8 (44 to 36, step 230), neither writing a sample. Each stereo
  // channel has its own index, so channel 1 still starts from 494.
  const struct {
    const char* name;
    int channels;
    Bytes source;
    Samples expected;
  } cases[] = {
      {"header and one initial sample", 1, Stream({{0, 4}, Le16(0x1234)}), {0x1234}},
      {"sample: shift part plus bit 0", 1, Stream({{0, 2}, Le16(1000), {0x01}}), {1000, 1000 + 123 + 494}},
      {"sample: all six bits, negative", 1, Stream({{0, 0}, Le16(0), {0x7F}}),
       {0, -(494 + 494 + 247 + 123 + 61 + 30 + 15)}},
      {"the sum is clamped at 32767", 1, Stream({{0, 0}, Le16(32000), {0x3F}}), {32000, 32767}},
      {"the difference is clamped at -32768", 1, Stream({{0, 0}, Le16(-32000), {0x7F}}), {-32000, -32768}},
      {"low code bits move the step index (0x13: +5 -> 49, step 796)", 1,
       Stream({{0, 0}, Le16(0), {0x13, 0x01}}), {0, 494 + 494 + 247 + 30, 494 + 494 + 247 + 30 + 796 + 796}},
      {"stereo: initial samples, then channel 0, then channel 1", 2,
       Stream({{0, 2}, Le16(1000), Le16(-1000), {0x01, 0x41}}), {1000, -1000, 1000 + 617, -1000 - 617}},
      {"stereo: command 1 keeps the next byte on channel 0", 2,
       Stream({{0, 2}, Le16(0), Le16(0), {0x81, 0x01, 0x01}}), {0, 0, 265 + 1060, 123 + 494}},
      {"stereo: command 2 keeps the next byte on channel 0", 2,
       Stream({{0, 2}, Le16(0), Le16(0), {0x82, 0x01, 0x01}}), {0, 0, 57 + 230, 123 + 494}},
      {"stereo: command 0 repeats the channel's sample", 2,
       Stream({{0, 2}, Le16(5), Le16(-5), {0x80, 0x80}}), {5, -5, 5, -5}},
      {"stereo: other commands use up the channel's turn", 2,
       Stream({{0, 2}, Le16(5), Le16(-5), {0x83, 0x01}}), {5, -5, -5 + 617}},
      {"step index stops at 0; command 0 there repeats and stays at 0", 1,
       Stream({{0, 0}, Le16(100), {0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x80, 0x01}}), {100, 100, 100 + 7 + 7}},
      {"step index stops at 88", 1, Stream({{0, 0}, Le16(0), {0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01}}),
       {0, 32767}},
      {"a shift of 16 or more leaves only the code bits", 1, Stream({{0, 200}, Le16(0), {0x01}}), {0, 494}},
      {"cut inside the initial sample", 1, {0, 2, 0x34}, {}},
      {"stereo cut inside the second initial sample", 2, Stream({{0, 2}, Le16(77), {0x01}}), {77}},
      {"no shift byte", 1, {0}, {}},
      {"no channels", 0, Stream({{0, 2}, Le16(77)}), {}},
      {"three channels", 3, Stream({{0, 2}, Le16(77), Le16(77), Le16(77)}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xEE fill makes a count larger than what was written show up as samples of -4370.
    Bytes out(64, 0xEE);
    out.resize(AdpcmDecode(c.source, c.channels, out));
    EXPECT_EQ(BytesToSamples(out), c.expected);
    // Needed separately because BytesToSamples would hide a stray odd byte.
    EXPECT_EQ(out.size() % 2, 0u);
  }
}

TEST(AdpcmDecode, StopsWhenNoRoomForAWholeSample) {
  // With enough room this stream yields four samples, 8 bytes: the initial one, a code, a repeat
  // and a code. Each capacity below is smaller, so the buffer is what ends the decoding, at a
  // different point each time; 5 bytes hold two samples, so 4 are reported.
  const Bytes source = Stream({{0, 0}, Le16(10), {0x01, 0x80, 0x01}});
  for (std::size_t capacity : {0u, 1u, 2u, 5u, 7u}) {
    SCOPED_TRACE(capacity);
    Bytes out(capacity);
    EXPECT_EQ(AdpcmDecode(source, 1, out), capacity / 2 * 2);
  }
}

}  // namespace
}  // namespace kq
