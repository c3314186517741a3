#include "archive/explode.h"

#include <algorithm>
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

struct ExplodeState {
  std::uint32_t literalMode;
  std::uint32_t dictionaryBits;
  std::uint32_t dictionaryMask;
  // The low 8 bits are always the next 8 unread bits of the stream;
  // extraBits counts the valid bits above them.
  std::uint32_t bitBuffer;
  std::uint32_t extraBits;
  std::uint32_t inputPosition;
  std::uint32_t inputCount;
  std::uint32_t outputPosition;
  void* userData;
  ExplodeReadFn read;
  ExplodeWriteFn write;
  std::uint8_t window[WindowSize];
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

// Drops n (at most 8) bits. False when the stream has no byte left to keep
// the buffer's 8 lookahead bits filled.
bool ConsumeBits(ExplodeState& state, std::uint32_t n) {
  if (n <= state.extraBits) {
    state.bitBuffer >>= n;
    state.extraBits -= n;
    return true;
  }
  state.bitBuffer >>= state.extraBits;
  if (state.inputPosition == state.inputCount) {
    state.inputCount = ReadInput(state);
    state.inputPosition = 0;
    if (state.inputCount == 0) {
      return false;
    }
  }
  state.bitBuffer |= static_cast<std::uint32_t>(state.input[state.inputPosition++]) << 8;
  state.bitBuffer >>= n - state.extraBits;
  state.extraBits = state.extraBits + 8 - n;
  return true;
}

std::uint32_t DecodeLiteral(ExplodeState& state) {
  if (state.literalMode == 0) {
    const std::uint32_t byte = state.bitBuffer & 0xFF;
    return ConsumeBits(state, 8) ? byte : Failure;
  }
  std::uint32_t symbol;
  if ((state.bitBuffer & 0xFF) != 0) {
    symbol = DclLiterals.firstLevel[state.bitBuffer & 0xFF];
    if (symbol == DclLiteralEscape) {
      if ((state.bitBuffer & 0x3F) != 0) {
        if (!ConsumeBits(state, 4)) {
          return Failure;
        }
        symbol = DclLiterals.escape4[state.bitBuffer & 0xFF];
      } else {
        if (!ConsumeBits(state, 6)) {
          return Failure;
        }
        symbol = DclLiterals.escape6[state.bitBuffer & 0x7F];
      }
    }
  } else {
    if (!ConsumeBits(state, 8)) {
      return Failure;
    }
    symbol = DclLiterals.escape8[state.bitBuffer & 0xFF];
  }
  return ConsumeBits(state, DclLiterals.remainingBits[symbol]) ? symbol : Failure;
}

std::uint32_t DecodeElement(ExplodeState& state) {
  const bool repeat = (state.bitBuffer & 1) != 0;
  if (!ConsumeBits(state, 1)) {
    return Failure;
  }
  if (!repeat) {
    return DecodeLiteral(state);
  }
  const std::uint32_t symbol = DclLengthLookup[state.bitBuffer & 0xFF];
  if (!ConsumeBits(state, DclLengthCodeLengths[symbol])) {
    return Failure;
  }
  const std::uint32_t extraBits = DclLengthExtraBits[symbol];
  if (extraBits == 0) {
    return symbol + 256;
  }
  const std::uint32_t number = state.bitBuffer & ((1u << extraBits) - 1);
  // The end code may end exactly with the input: its bits are all there, only
  // the lookahead cannot be refilled. Any other element needs them.
  if (!ConsumeBits(state, extraBits) && symbol + number != 15 + 255) {
    return Failure;
  }
  return DclLengthBases[symbol] + number + 256;
}

// 0 on failure, else 1..4096 (1..256 for length 2).
std::uint32_t DecodeDistance(ExplodeState& state, std::uint32_t length) {
  const std::uint32_t symbol = DclDistanceLookup[state.bitBuffer & 0xFF];
  if (!ConsumeBits(state, DclDistanceCodeLengths[symbol])) {
    return 0;
  }
  const std::uint32_t lowBits = length == 2 ? 2 : state.dictionaryBits;
  const std::uint32_t low = state.bitBuffer & (length == 2 ? 3 : state.dictionaryMask);
  if (!ConsumeBits(state, lowBits)) {
    return 0;
  }
  return ((symbol << lowBits) | low) + 1;
}

std::uint32_t DecodeStream(ExplodeState& state) {
  std::uint32_t element;
  for (;;) {
    element = DecodeElement(state);
    if (element >= EndCode) {
      break;
    }
    if (element < 256) {
      state.window[state.outputPosition++] = static_cast<std::uint8_t>(element);
    } else {
      const std::uint32_t length = element - 254;
      const std::uint32_t distance = DecodeDistance(state, length);
      if (distance == 0) {
        element = Failure;
        break;
      }
      // The position never drops below BlockSize and a distance never exceeds
      // it, so the source stays inside the window; byte by byte so that a
      // distance shorter than the length repeats a pattern.
      std::uint8_t* target = state.window + state.outputPosition;
      const std::uint8_t* source = target - distance;
      for (std::uint32_t i = 0; i < length; ++i) {
        target[i] = source[i];
      }
      state.outputPosition += length;
    }
    if (state.outputPosition >= 2 * BlockSize) {
      state.write(state.window + BlockSize, BlockSize, state.userData);
      std::memmove(state.window, state.window + BlockSize, state.outputPosition - BlockSize);
      state.outputPosition -= BlockSize;
    }
  }
  state.write(state.window + BlockSize, state.outputPosition - BlockSize, state.userData);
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
  state.bitBuffer = state.input[2];
  state.extraBits = 0;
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
