#include "archive/huffman.h"

#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "archive/compression_tables.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SCompCompress output: a method byte and the compressed data, or the input
// as it stands when compressing did not make it smaller.
struct StormCompressed {
  bool stored = false;
  Bytes payload;  // without the method byte
};

StormCompressed StormCompress(const Bytes& data, unsigned methods, int type, int level = 0) {
  Bytes in = data;
  in.push_back(0);
  Bytes out(data.size() * 2 + 64);
  int outSize = static_cast<int>(out.size());
  EXPECT_TRUE(SCompCompress(out.data(), &outSize, in.data(), static_cast<int>(data.size()), methods, type, level));
  out.resize(static_cast<std::size_t>(outSize));
  if (out.size() >= data.size()) {
    return {true, data};
  }
  EXPECT_EQ(static_cast<unsigned>(out[0]), methods);
  return {false, Bytes(out.begin() + 1, out.end())};
}

// StormLib's decoder on a bare Huffman stream. It only accepts an output
// larger than its input, and only when it fills that output completely.
Bytes StormHuffmanDecode(const Bytes& stream, std::size_t size) {
  Bytes in = {0x01};
  in.insert(in.end(), stream.begin(), stream.end());
  EXPECT_GT(size, in.size());
  Bytes out(size);
  int outSize = static_cast<int>(out.size());
  if (!SCompDecompress(out.data(), &outSize, in.data(), static_cast<int>(in.size()))) {
    return {};
  }
  out.resize(static_cast<std::size_t>(outSize));
  return out;
}

Bytes Decode(const Bytes& stream, std::size_t capacity) {
  Bytes out(capacity, 0xEE);
  out.resize(HuffmanDecode(stream, out));
  return out;
}

Bytes TextData(std::size_t n) {
  const std::string text =
      "Each act has its own palette; the sprites of a level are drawn through the colour map\r\n"
      "that the level's light picks.\tDC6 frames, DCC directions and the COF layers of 17 "
      "components ~ {0x1F, 0x20} [\"quoted\"] 42%. Caf\xE9 \xDC" "ber \x7F\x01. ";
  Bytes bytes;
  while (bytes.size() < n) {
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  bytes.resize(n);
  return bytes;
}

// Mostly small values, as in tables of counters and offsets; a few of every
// other value so that the types without them must insert new bytes.
Bytes SkewedData(std::size_t n, unsigned limit, unsigned seed) {
  std::mt19937 random(seed);
  std::geometric_distribution<unsigned> small(0.2);
  Bytes bytes(n);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(random() % 40 == 0 ? random() : std::min(small(random), limit - 1));
  }
  return bytes;
}

// Bytes as ADPCM writes them: small codes with a sign bit (0x40) and, rarely, commands.
Bytes AdpcmLikeData(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) {
    const unsigned roll = random() % 100;
    b = static_cast<std::uint8_t>(roll < 2 ? 0x80 | (roll + 1) : (random() % 6) | (random() % 2 ? 0x40 : 0));
  }
  return bytes;
}

TEST(HuffmanWeightTables, HoldTheListedRows) {
  const std::array<const std::array<std::uint16_t, 256>*, 9> tables = {
      &HuffmanWeights0, &HuffmanWeights1, &HuffmanWeights2, &HuffmanWeights3, &HuffmanWeights4,
      &HuffmanWeights5, &HuffmanWeights6, &HuffmanWeights7, &HuffmanWeights8};
  const int nonzero[9] = {2, 256, 98, 256, 16, 64, 18, 34, 66};
  for (int t = 0; t < 9; ++t) {
    EXPECT_EQ(std::count_if(tables[t]->begin(), tables[t]->end(), [](auto w) { return w != 0; }), nonzero[t])
        << t;
  }
  EXPECT_EQ(HuffmanWeights0[0], 10);
  EXPECT_EQ(HuffmanWeights0[255], 2);
  EXPECT_EQ(HuffmanWeights1[3], 13);
  EXPECT_EQ(HuffmanWeights1[255], 75);
  EXPECT_EQ(HuffmanWeights2[32], 255);
  EXPECT_EQ(HuffmanWeights3[255], 17);
  EXPECT_EQ(HuffmanWeights4[15], 23);
  EXPECT_EQ(HuffmanWeights5[62], 25);
  EXPECT_EQ(HuffmanWeights6[64], 191);
  EXPECT_EQ(HuffmanWeights7[78], 255);
  EXPECT_EQ(HuffmanWeights8[94], 255);
}

TEST(HuffmanDecode, DecodesWhatStormLibCompressedByteForByte) {
  const struct {
    const char* name;
    Bytes data;
    int type;
  } cases[] = {
      {"text, adaptive", TextData(4096), 0},
      {"short text, adaptive", TextData(200), 0},
      {"text", TextData(4096), 1},
      {"text", TextData(4096), 2},
      {"short text", TextData(40), 2},
      {"text", TextData(4096), 3},
      {"binary, adaptive", SkewedData(4096, 256, 1), 0},
      {"binary", SkewedData(4096, 256, 2), 1},
      {"binary", SkewedData(4096, 256, 4), 3},
      {"values below 16", SkewedData(4096, 16, 5), 4},
      {"values below 64", SkewedData(4096, 64, 6), 5},
      {"sound codes", AdpcmLikeData(4096, 7), 6},
      {"sound codes", AdpcmLikeData(4096, 8), 7},
      {"sound codes", AdpcmLikeData(4096, 9), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(c.type));
    const StormCompressed compressed = StormCompress(c.data, MPQ_COMPRESSION_HUFFMANN, c.type);
    ASSERT_FALSE(compressed.stored);
    ASSERT_EQ(compressed.payload[0], c.type);
    // Room to spare: it must stop at the end symbol ...
    EXPECT_TRUE(Decode(compressed.payload, c.data.size() + 64) == c.data);
    // ... and exactly enough room is enough.
    EXPECT_TRUE(Decode(compressed.payload, c.data.size()) == c.data);
  }
}

TEST(HuffmanDecode, StreamCutShortEndsWithAPrefixOfTheData) {
  for (int type : {0, 4}) {
    SCOPED_TRACE(type);
    const Bytes data = SkewedData(1500, 16, 11);
    const StormCompressed compressed = StormCompress(data, MPQ_COMPRESSION_HUFFMANN, type);
    ASSERT_FALSE(compressed.stored);
    for (std::size_t cut = 0; cut < compressed.payload.size(); ++cut) {
      const Bytes out = Decode(Bytes(compressed.payload.begin(), compressed.payload.begin() + cut), data.size() + 8);
      ASSERT_LE(out.size(), data.size()) << cut;
      ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << cut;
    }
  }
}

// Type 0's first tree, from weights 10 (byte 0), 2 (byte 255), 1, 1: byte 0
// is "1", byte 255 "01", symbol 257 "000", symbol 256 "001" (bits in stream order).
class BitWriter {
 public:
  BitWriter& Put(std::uint32_t value, unsigned bitCount) {
    for (unsigned i = 0; i < bitCount; ++i, ++bitCount_) {
      if (bitCount_ % 8 == 0) {
        bytes_.push_back(0);
      }
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << (bitCount_ % 8));
    }
    return *this;
  }
  // Bits in the order they are read.
  BitWriter& Bits(const char* bits) {
    for (; *bits; ++bits) {
      Put(*bits == '1', 1);
    }
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  unsigned bitCount_ = 0;
};

TEST(HuffmanDecode, NewByteEntersTheAdaptiveTree) {
  // 257 with 0x41, then the end symbol, which the insertion has moved to "0110".
  const Bytes single = BitWriter().Put(0, 8).Bits("000").Put(0x41, 8).Bits("0110").bytes();
  EXPECT_EQ(Decode(single, 16), Bytes{0x41});

  // 257 as it then stands ("0111") with 0x42, and byte 0 ("1") from there on.
  const Bytes two = BitWriter()
                        .Put(0, 8)
                        .Bits("000")
                        .Put(0x41, 8)
                        .Bits("0111")
                        .Put(0x42, 8)
                        .Bits("1111111111111111111111111111111111111111")
                        .bytes();
  Bytes expected(20, 0x00);
  expected[0] = 0x41;
  expected[1] = 0x42;
  ASSERT_EQ(StormHuffmanDecode(two, 20), expected);
  EXPECT_EQ(Decode(two, 20), expected);
}

TEST(HuffmanDecode, DamagedStreamsEndWithWhatWasDecoded) {
  const struct {
    const char* name;
    Bytes stream;
    std::size_t capacity;
    Bytes expected;
  } cases[] = {
      {"table type 9", {9, 0xFF, 0xFF}, 16, {}},
      {"table type 255", {255, 0xFF, 0xFF}, 16, {}},
      {"empty source", {}, 16, {}},
      {"no room", {0, 0x01}, 0, {}},
      {"type only", {1}, 16, {}},
      {"new byte already in the first tree", BitWriter().Put(0, 8).Bits("000").Put(0x00, 8).Bits("1").bytes(), 16, {}},
      {"same new byte twice",
       BitWriter().Put(0, 8).Bits("000").Put(0x41, 8).Bits("0111").Put(0x41, 8).Bits("1").bytes(),
       16,
       {0x41}},
      {"source ends inside a new byte", BitWriter().Put(0, 8).Bits("1101").bytes(), 16, {0x00, 0x00, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.stream, c.capacity), c.expected);
  }
}

TEST(HuffmanDecode, StreamWithoutEndStopsAtCapacityOrAtTheSourceEnd) {
  // All one bits in type 1 keep naming the same heaviest byte.
  const Bytes stream = [] {
    Bytes s(100, 0xFF);
    s[0] = 1;
    return s;
  }();
  const Bytes full = Decode(stream, 110);
  ASSERT_EQ(full.size(), 110u);
  EXPECT_EQ(full, StormHuffmanDecode(stream, 110));

  const Bytes all = Decode(stream, 100000);
  ASSERT_GT(all.size(), 110u);
  ASSERT_LT(all.size(), 99u * 8);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [&](std::uint8_t b) { return b == full[0]; }));
}

TEST(HuffmanDecode, RandomInputStaysInBoundsAndEnds) {
  std::mt19937 random(99);
  for (int round = 0; round < 400; ++round) {
    Bytes stream(1 + random() % 600);
    for (auto& b : stream) {
      b = static_cast<std::uint8_t>(random());
    }
    stream[0] = static_cast<std::uint8_t>(round % 9);
    const std::size_t capacity = random() % 5000;
    const Bytes out = Decode(stream, capacity);
    ASSERT_LE(out.size(), capacity);
  }
}

}  // namespace
}  // namespace kq
