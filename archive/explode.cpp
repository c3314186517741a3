#include "archive/explode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "archive/explode_code_tables.h"

namespace kq {
namespace {

constexpr std::uint32_t BlockSize = 4096;
constexpr std::uint32_t InputBufferSize = 2048;
constexpr std::uint32_t HeaderSize = 3;  // literal mode, dictionary size, first bit-stream byte
// Longest repeat: base 262 + extra 254 + 2 (extra 255 is the end code).
constexpr std::uint32_t MaxRepeatLength = 518;
// History block, output block, and room for the longest repeat that starts at
// the last position of the output block.
constexpr std::uint32_t WindowSize = 2 * BlockSize + MaxRepeatLength;

// Decoded elements: 0..255 literal bytes, 256 + n a repeat of n + 2 bytes.
constexpr std::uint32_t EndCode = 773;  // length symbol 15 with extra 255
constexpr std::uint32_t Failure = 774;

// Slack after the longest repeat: repeats are copied 8 bytes at a time and
// may write up to 7 bytes past their end (overwritten by what follows).
constexpr std::uint32_t CopySlack = 8;

struct ExplodeState {
  std::uint32_t literalMode;
  std::uint32_t dictionaryBits;
  std::uint32_t dictionaryMask;
  std::uint32_t firstBits;  // the 8 bits of the header's third byte
  std::uint32_t inputPosition;
  std::uint32_t inputCount;
  std::uint32_t outputPosition;
  void* userData;
  ExplodeReadFn read;
  ExplodeWriteFn write;
  std::uint8_t window[WindowSize + CopySlack];
  std::uint8_t input[InputBufferSize];
};

static_assert(std::is_trivially_destructible_v<ExplodeState>);
// Room for the state even when the work area is not aligned for it.
static_assert(sizeof(ExplodeState) + alignof(ExplodeState) - 1 <= ExplodeWorkAreaSize,
              "ExplodeState does not fit the explode work area");

std::uint32_t ReadInput(ExplodeState& state) {
  const std::uint32_t count = state.read(state.input, InputBufferSize, state.userData);
  return std::min(count, InputBufferSize);
}

// The stream's bits, least significant first, in a 64-bit buffer kept in
// locals by the decoding loop (state in memory would be reloaded after every
// byte it writes). Consuming n bits needs 8 more behind them, as the format's
// lookahead byte does: a consume fails exactly when the stream holds fewer
// than n + 8 bits from there on.
class BitStream {
 public:
  explicit BitStream(ExplodeState& state) : state_(state), buffer_(state.firstBits), count_(8) {}

  // Tops the buffer up to at least 56 bits, or with every byte left.
  void Refill() {
    if (count_ > 56) return;
    const std::uint32_t left = state_.inputCount - state_.inputPosition;
    if (left >= 8) {
      const std::uint32_t take = std::min<std::uint32_t>(7, (64 - count_) >> 3);
      std::uint64_t word;
      std::memcpy(&word, state_.input + state_.inputPosition, sizeof word);
      buffer_ |= (word & ((std::uint64_t{1} << (8 * take)) - 1)) << count_;
      count_ += 8 * take;
      state_.inputPosition += take;
      return;
    }
    while (count_ <= 56) {
      if (state_.inputPosition == state_.inputCount) {
        if (exhausted_) return;
        state_.inputCount = ReadInput(state_);
        state_.inputPosition = 0;
        if (state_.inputCount == 0) {
          exhausted_ = true;
          return;
        }
        if (state_.inputCount >= 8 && count_ <= 56) return Refill();
      }
      buffer_ |= std::uint64_t{state_.input[state_.inputPosition++]} << count_;
      count_ += 8;
    }
  }

  std::uint32_t Peek(std::uint32_t n) const { return static_cast<std::uint32_t>(buffer_ & ((1u << n) - 1)); }
  std::uint32_t Byte() const { return static_cast<std::uint32_t>(buffer_ & 0xFF); }

  std::uint32_t Count() const { return count_; }
  std::uint64_t Raw() const { return buffer_; }
  void Drop(std::uint32_t n) {
    buffer_ >>= n;
    count_ -= n;
  }

  // Unchecked when the caller knows the bits are there (see DecodeStream).
  template <bool Checked>
  bool Consume(std::uint32_t n) {
    if (Checked && count_ < n + 8) return false;
    buffer_ >>= n;
    count_ -= n;
    return true;
  }

 private:
  ExplodeState& state_;
  std::uint64_t buffer_;
  std::uint32_t count_;
  bool exhausted_ = false;
};

// The length code of the next 8 bits in one look-up: its code length, extra
// bits and base (the symbol itself when there are no extra bits).
struct LengthEntry {
  std::uint8_t codeLength;
  std::uint8_t extraBits;
  std::uint16_t base;
};
constexpr std::array<LengthEntry, 256> LengthEntries = [] {
  std::array<LengthEntry, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint8_t symbol = DclLengthLookup[i];
    table[i] = {DclLengthCodeLengths[symbol], DclLengthExtraBits[symbol],
                static_cast<std::uint16_t>(DclLengthExtraBits[symbol] == 0 ? symbol : DclLengthBases[symbol])};
  }
  return table;
}();

struct DistanceEntry {
  std::uint8_t codeLength;
  std::uint8_t symbol;
};
constexpr std::array<DistanceEntry, 256> DistanceEntries = [] {
  std::array<DistanceEntry, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = {DclDistanceCodeLengths[DclDistanceLookup[i]], DclDistanceLookup[i]};
  return table;
}();

// One element from a refilled stream: 0..255 a literal byte, 256 + n a
// repeat of n + 2 bytes, EndCode, or Failure.
template <bool Checked>
inline std::uint32_t DecodeElement(const ExplodeState& state, BitStream& bits) {
  const bool repeat = (bits.Byte() & 1) != 0;
  if (!bits.Consume<Checked>(1)) return Failure;
  if (!repeat) {
    if (state.literalMode == 0) {
      const std::uint32_t byte = bits.Byte();
      return bits.Consume<Checked>(8) ? byte : Failure;
    }
    std::uint32_t symbol;
    if (bits.Byte() != 0) {
      symbol = DclLiterals.firstLevel[bits.Byte()];
      if (symbol == DclLiteralEscape) {
        if ((bits.Byte() & 0x3F) != 0) {
          if (!bits.Consume<Checked>(4)) return Failure;
          symbol = DclLiterals.escape4[bits.Byte()];
        } else {
          if (!bits.Consume<Checked>(6)) return Failure;
          symbol = DclLiterals.escape6[bits.Byte() & 0x7F];
        }
      }
    } else {
      if (!bits.Consume<Checked>(8)) return Failure;
      symbol = DclLiterals.escape8[bits.Byte()];
    }
    return bits.Consume<Checked>(DclLiterals.remainingBits[symbol]) ? symbol : Failure;
  }
  const LengthEntry entry = LengthEntries[bits.Byte()];
  if (!bits.Consume<Checked>(entry.codeLength)) return Failure;
  if (entry.extraBits == 0) return entry.base + 256u;
  const std::uint32_t number = bits.Peek(entry.extraBits);
  // The end code may end exactly with the input: its bits are all there, only
  // the lookahead cannot be refilled. Any other element needs them. (Only
  // symbol 15 has 8 extra bits, and its number 255 is the end code.)
  if (!bits.Consume<Checked>(entry.extraBits) && !(entry.extraBits == 8 && number == 255)) return Failure;
  return entry.base + number + 256;
}

// 0 on failure, else 1..4096 (1..256 for length 2).
template <bool Checked>
inline std::uint32_t DecodeDistance(const ExplodeState& state, BitStream& bits, std::uint32_t length) {
  const DistanceEntry entry = DistanceEntries[bits.Byte()];
  if (!bits.Consume<Checked>(entry.codeLength)) return 0;
  const std::uint32_t lowBits = length == 2 ? 2 : state.dictionaryBits;
  const std::uint32_t low = bits.Peek(lowBits);
  if (!bits.Consume<Checked>(lowBits)) return 0;
  return ((std::uint32_t{entry.symbol} << lowBits) | low) + 1;
}

std::uint32_t DecodeStream(ExplodeState& state) {
  BitStream bits(state);
  std::uint32_t position = state.outputPosition;
  std::uint8_t* const window = state.window;
  // In locals: the window's byte stores could alias the state's fields.
  const bool plainLiterals = state.literalMode == 0;
  const std::uint32_t dictionaryBits = state.dictionaryBits;
  std::uint32_t element;
  for (;;) {
    // An element takes at most 30 bits, and every consume wants 8 more
    // behind it: from 38 on, none can fail and none is checked. Below, a
    // refill brings all there is when it cannot bring that many.
    if (bits.Count() < 38) bits.Refill();
    const bool sure = bits.Count() >= 38;
    if (!sure) {
      element = DecodeElement<true>(state, bits);
    } else if (const std::uint64_t b = bits.Raw(); (b & 1) == 0 && plainLiterals) {
      // A plain literal: the flag and its 8 bits at once.
      element = static_cast<std::uint32_t>(b >> 1) & 0xFF;
      bits.Drop(9);
    } else if ((b & 1) == 0) {
      element = DecodeElement<false>(state, bits);
    } else {
      // A repeat's flag, length code and extra bits at once.
      const LengthEntry entry = LengthEntries[(b >> 1) & 0xFF];
      const std::uint32_t used = 1u + entry.codeLength;
      const auto number = static_cast<std::uint32_t>(b >> used) & ((1u << entry.extraBits) - 1);
      bits.Drop(used + entry.extraBits);
      element = entry.base + number + 256;
    }
    if (element >= EndCode) break;
    if (element < 256) {
      window[position++] = static_cast<std::uint8_t>(element);
    } else {
      const std::uint32_t length = element - 254;
      std::uint32_t distance;
      if (sure) {
        // The distance code and its low bits at once.
        const std::uint64_t b = bits.Raw();
        const DistanceEntry entry = DistanceEntries[b & 0xFF];
        const std::uint32_t lowBits = length == 2 ? 2 : dictionaryBits;
        const auto low = static_cast<std::uint32_t>(b >> entry.codeLength) & ((1u << lowBits) - 1);
        bits.Drop(entry.codeLength + lowBits);
        distance = ((std::uint32_t{entry.symbol} << lowBits) | low) + 1;
      } else {
        distance = DecodeDistance<true>(state, bits, length);
      }
      if (distance == 0) {
        element = Failure;
        break;
      }
      // The position never drops below BlockSize and a distance never exceeds
      // it, so the source stays inside the window. From 8 bytes apart, 8 at
      // a time (each block reads only bytes already in place). Closer, the
      // bytes repeat with the distance as period: the first 8 one by one,
      // then 8 at a time from the smallest multiple of the period that is 8
      // or more back.
      std::uint8_t* target = window + position;
      const std::uint8_t* source = target - distance;
      if (distance >= 8) {
        for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(target + i, source + i, 8);
      } else {
        const std::uint32_t first = std::min<std::uint32_t>(length, 8);
        for (std::uint32_t i = 0; i < first; ++i) target[i] = source[i];
        const std::uint32_t back = distance * ((8 + distance - 1) / distance);
        for (std::uint32_t i = 8; i < length; i += 8) std::memcpy(target + i, target + i - back, 8);
      }
      position += length;
    }
    if (position >= 2 * BlockSize) {
      state.write(window + BlockSize, BlockSize, state.userData);
      std::memmove(window, window + BlockSize, position - BlockSize);
      position -= BlockSize;
    }
  }
  state.write(window + BlockSize, position - BlockSize, state.userData);
  return element == EndCode ? ExplodeOk : ExplodeInputEnded;
}

}  // namespace

std::uint32_t Explode(ExplodeReadFn read, ExplodeWriteFn write, void* userData,
                      std::span<std::uint8_t, ExplodeWorkAreaSize> workArea) {
  void* place = workArea.data();
  std::size_t space = workArea.size();
  place = std::align(alignof(ExplodeState), sizeof(ExplodeState), place, space);
  ExplodeState& state = *new (place) ExplodeState;

  state.read = read;
  state.write = write;
  state.userData = userData;
  state.inputCount = ReadInput(state);
  // Exactly 4 bytes is how the format marks bad data; fewer than the header
  // cannot be a stream at all.
  if (state.inputCount == 4 || state.inputCount < HeaderSize) {
    return ExplodeBadData;
  }
  state.literalMode = state.input[0];
  state.dictionaryBits = state.input[1];
  state.firstBits = state.input[2];
  state.inputPosition = HeaderSize;
  if (state.dictionaryBits < 4 || state.dictionaryBits > 6) {
    return ExplodeBadDictionarySize;
  }
  state.dictionaryMask = (1u << state.dictionaryBits) - 1;
  if (state.literalMode > 1) {
    return ExplodeBadLiteralMode;
  }
  // Valid streams never reach into the history before the first byte; a
  // damaged one reads zeros there rather than the previous call's bytes.
  std::memset(state.window, 0, BlockSize);
  state.outputPosition = BlockSize;
  return DecodeStream(state);
}

}  // namespace kq
