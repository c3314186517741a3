/*
 * Turns a compressed byte stream into 16-bit samples by adding scaled steps to a running
 * predictor. The source holds one byte that is not read, a shift byte, a starting sample per
 * channel, then bytes that either code a sample or act as commands. AdpcmDecode keeps a predictor
 * and a step index per channel, DecodeSample computes the next predictor, and SampleWriter stores
 * it and ends the decoding once the destination is full.
 */
#include "archive/adpcm.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "archive/compression_tables.h"

namespace kq {
namespace {

constexpr int MaxStepIndex = static_cast<int>(AdpcmStepSizes.size()) - 1;
constexpr int InitialStepIndex = 44;

// Step index change by the low 5 bits of a sample byte.
constexpr std::array<int, 32> IndexChanges = {
    -1, 0, -1, 4, -1, 2, -1, 6, -1, 1, -1, 5, -1, 3, -1, 7,
    -1, 1, -1, 5, -1, 3, -1, 7, -1, 2, -1, 4, -1, 6, -1, 8};

class SampleWriter {
 public:
  explicit SampleWriter(std::span<std::uint8_t> destination) : destination_(destination) {}
  bool Put(int sample) {
    // written_ never exceeds the size, so this cannot wrap; an odd last byte stays unwritten.
    if (destination_.size() - written_ < 2) {
      return false;
    }
    destination_[written_] = static_cast<std::uint8_t>(sample & 0xFF);
    destination_[written_ + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    written_ += 2;
    return true;
  }
  std::uint32_t Written() const { return static_cast<std::uint32_t>(written_); }

 private:
  std::span<std::uint8_t> destination_;
  std::size_t written_ = 0;
};

// Bits 0 to 5 of code each add the step shifted right by the bit's number, and bit 6 makes the sum
// a subtraction. With step 16, shift 2 and code 0x41, the difference is 4 + 16 = 20, so predictor
// 100 becomes 80.
int DecodeSample(int predictor, int stepIndex, unsigned shift, unsigned code) {
  const int step = AdpcmStepSizes[static_cast<std::size_t>(stepIndex)];
  // A step is below 2^15, so larger shifts (from damaged data) leave nothing;
  // shifting by 32 or more would be undefined.
  int difference = shift < 16 ? step >> shift : 0;
  for (unsigned bit = 0; bit < 6; ++bit) {
    if ((code & (1u << bit)) != 0) {
      difference += step >> bit;
    }
  }
  if ((code & 0x40) != 0) {
    return std::max(predictor - difference, -32768);
  }
  return std::min(predictor + difference, 32767);
}

}  // namespace

std::uint32_t AdpcmDecode(std::span<const std::uint8_t> source, int channelCount,
                          std::span<std::uint8_t> destination) {
  SampleWriter out(destination);
  if ((channelCount != 1 && channelCount != 2) || source.size() < 2) {
    return 0;
  }
  const unsigned shift = source[1];
  std::size_t position = 2;
  std::array<int, 2> predictor{};
  std::array<int, 2> stepIndex{};
  for (int c = 0; c < channelCount; ++c) {
    if (source.size() - position < 2) {
      return out.Written();
    }
    predictor[c] = static_cast<std::int16_t>(source[position] | (source[position + 1] << 8));
    position += 2;
    if (!out.Put(predictor[c])) {
      return out.Written();
    }
    stepIndex[c] = InitialStepIndex;
  }

  const bool stereo = channelCount == 2;
  // Stereo flips before each byte, so starting at 1 gives channel 0 the first one; mono stays at
  // 0.
  int ch = channelCount - 1;
  while (position < source.size()) {
    if (stereo) {
      ch ^= 1;
    }
    const unsigned value = source[position++];
    if ((value & 0x80) != 0) {
      switch (value & 0x7F) {
        case 0:
          if (stepIndex[ch] > 0) {
            --stepIndex[ch];
          }
          if (!out.Put(predictor[ch])) {
            return out.Written();
          }
          break;
        case 1:
          stepIndex[ch] = std::min(stepIndex[ch] + 8, MaxStepIndex);
          if (stereo) {
            ch ^= 1;  // the next byte is for the same channel
          }
          break;
        case 2:
          stepIndex[ch] = std::max(stepIndex[ch] - 8, 0);
          if (stereo) {
            ch ^= 1;
          }
          break;
        // Other commands change nothing, though in stereo they still use up the channel's turn.
        default:
          break;
      }
      continue;
    }
    predictor[ch] = DecodeSample(predictor[ch], stepIndex[ch], shift, value);
    if (!out.Put(predictor[ch])) {
      return out.Written();
    }
    // Changed after decoding, so it affects this channel's next sample.
    stepIndex[ch] = std::clamp(stepIndex[ch] + IndexChanges[value & 0x1F], 0, MaxStepIndex);
  }
  return out.Written();
}

}  // namespace kq
