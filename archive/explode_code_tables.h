#pragma once
// The three prefix code tables of the DCL implode format (repeat lengths,
// distances and coded literals) and the 8-bit lookup tables that decode them.
// Only the code lengths are listed; the code values follow from them (see
// DclCodeValues), and everything here is computed at compile time.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kq {

inline constexpr std::array<std::uint8_t, 16> DclLengthCodeLengths = {
    3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<std::uint8_t, 16> DclLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<std::uint16_t, 16> DclLengthBases = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 22, 38, 70, 134, 262};

// Distance symbols 0 | 1-2 | 3-6 | 7-21 | 22-47 | 48-63 take 2 | 4 | 5 | 6 | 7 | 8 bits.
inline constexpr std::array<std::uint8_t, 64> DclDistanceCodeLengths = [] {
  std::array<std::uint8_t, 64> lengths{};
  const struct {
    std::size_t lastSymbol;
    std::uint8_t length;
  } runs[] = {{0, 2}, {2, 4}, {6, 5}, {21, 6}, {47, 7}, {63, 8}};
  std::size_t symbol = 0;
  for (const auto& run : runs) {
    for (; symbol <= run.lastSymbol; ++symbol) {
      lengths[symbol] = run.length;
    }
  }
  return lengths;
}();

// By byte value, 16 per row.
inline constexpr std::array<std::uint8_t, 256> DclLiteralCodeLengths = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xF0
};

// Code values as the stream carries them, read first bit as bit 0: the
// canonical prefix codes of the lengths (ordered by length, then symbol),
// every bit inverted, sent most significant bit first - so each value is the
// bit-reversed inverted canonical code.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> DclCodeValues(const std::array<std::uint8_t, N>& lengths) {
  std::array<std::uint16_t, N> values{};
  unsigned code = 0;
  unsigned previousLength = 0;
  for (unsigned length = 1; length <= 16; ++length) {
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
      if (lengths[symbol] != length) {
        continue;
      }
      code = previousLength == 0 ? 0 : (code + 1) << (length - previousLength);
      previousLength = length;
      const unsigned inverted = ~code & ((1u << length) - 1);
      unsigned reversed = 0;
      for (unsigned bit = 0; bit < length; ++bit) {
        reversed |= ((inverted >> bit) & 1u) << (length - 1 - bit);
      }
      values[symbol] = static_cast<std::uint16_t>(reversed);
    }
  }
  return values;
}

inline constexpr auto DclLengthCodeValues = DclCodeValues(DclLengthCodeLengths);
inline constexpr auto DclDistanceCodeValues = DclCodeValues(DclDistanceCodeLengths);
inline constexpr auto DclLiteralCodeValues = DclCodeValues(DclLiteralCodeLengths);

// Every index whose low (length) bits equal the code value maps to the symbol.
constexpr void DclFillLookup(std::uint16_t* table, std::size_t tableSize, std::uint16_t symbol,
                             unsigned value, unsigned length) {
  for (std::size_t index = value; index < tableSize; index += std::size_t{1} << length) {
    table[index] = symbol;
  }
}

inline constexpr std::uint16_t DclUnset = 0xFFFF;

template <std::size_t N>
constexpr std::array<std::uint8_t, 256> DclBuildLookup(const std::array<std::uint8_t, N>& lengths,
                                                       const std::array<std::uint16_t, N>& values) {
  std::array<std::uint16_t, 256> wide{};
  wide.fill(DclUnset);
  for (std::size_t symbol = N; symbol-- > 0;) {
    DclFillLookup(wide.data(), wide.size(), static_cast<std::uint16_t>(symbol), values[symbol],
                  lengths[symbol]);
  }
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // A complete code reaches every index; a gap means a typo in the lengths,
    // and the throw makes it a compile error.
    if (wide[i] == DclUnset) {
      throw "incomplete prefix code";
    }
    table[i] = static_cast<std::uint8_t>(wide[i]);
  }
  return table;
}

inline constexpr auto DclLengthLookup = DclBuildLookup(DclLengthCodeLengths, DclLengthCodeValues);
inline constexpr auto DclDistanceLookup =
    DclBuildLookup(DclDistanceCodeLengths, DclDistanceCodeValues);

// Coded literals reach 13 bits. The first level decodes codes of up to 8 bits
// and marks the others with DclLiteralEscape; these continue in one of three
// escape tables after 4, 6 or 8 bits are consumed, and `remainingBits` is what
// is still to be consumed after the table that names the symbol. Index 0 of
// the first level is never read: 8 zero bits always go to escape8. The throws
// below turn a length that breaks these limits into a compile error.
inline constexpr std::uint8_t DclLiteralEscape = 0xFF;

struct DclLiteralTables {
  std::array<std::uint8_t, 256> firstLevel{};
  std::array<std::uint8_t, 256> escape4{};
  std::array<std::uint8_t, 128> escape6{};
  std::array<std::uint8_t, 256> escape8{};
  std::array<std::uint8_t, 256> remainingBits{};
};

inline constexpr DclLiteralTables DclLiterals = [] {
  std::array<std::uint16_t, 256> first{};
  std::array<std::uint16_t, 256> escape4{};
  std::array<std::uint16_t, 128> escape6{};
  std::array<std::uint16_t, 256> escape8{};
  first.fill(DclUnset);
  DclLiteralTables tables{};
  for (std::size_t symbol = 256; symbol-- > 0;) {
    const unsigned value = DclLiteralCodeValues[symbol];
    unsigned length = DclLiteralCodeLengths[symbol];
    const auto s = static_cast<std::uint16_t>(symbol);
    if (length <= 8) {
      DclFillLookup(first.data(), first.size(), s, value, length);
    } else if ((value & 0xFF) != 0) {
      first[value & 0xFF] = DclLiteralEscape;
      if ((value & 0x3F) != 0) {
        length -= 4;
        if (length > 8) {
          throw "literal code too long for the 4-bit escape";
        }
        DclFillLookup(escape4.data(), escape4.size(), s, value >> 4, length);
      } else {
        length -= 6;
        if (length > 7) {
          throw "literal code too long for the 6-bit escape";
        }
        DclFillLookup(escape6.data(), escape6.size(), s, value >> 6, length);
      }
    } else {
      length -= 8;
      DclFillLookup(escape8.data(), escape8.size(), s, value >> 8, length);
    }
    tables.remainingBits[symbol] = static_cast<std::uint8_t>(length);
  }
  for (std::size_t i = 1; i < first.size(); ++i) {
    if (first[i] == DclUnset) {
      throw "incomplete literal code";
    }
    tables.firstLevel[i] = static_cast<std::uint8_t>(first[i]);
  }
  for (std::size_t i = 0; i < 256; ++i) {
    tables.escape4[i] = static_cast<std::uint8_t>(escape4[i]);
    tables.escape8[i] = static_cast<std::uint8_t>(escape8[i]);
  }
  for (std::size_t i = 0; i < 128; ++i) {
    tables.escape6[i] = static_cast<std::uint8_t>(escape6[i]);
  }
  return tables;
}();

}  // namespace kq
