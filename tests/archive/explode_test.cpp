/*
 * Runs Explode on compressed streams and checks the result code, the decoded bytes and the size of
 * each write. The streams come from StormLib, from a small encoder built on the project's own code
 * tables, or are put together by hand for the edge cases. RunExplode feeds a stream through
 * ReadInput and WriteOutput, which share one Callbacks object, and returns what they recorded.
 * Several tests first pass an encoder-made stream through StormExplode, so that an encoder mistake
 * does not look like a decoder mistake. Random data uses fixed seeds, so a failure can be
 * repeated.
 */
#include "archive/explode.h"

#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "archive/explode_code_tables.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- running Explode -------------------------------------------------------

struct ExplodeRun {
  std::uint32_t result = 0;
  Bytes output;
  std::vector<std::uint32_t> writes;  // the size of every write call
};

// The state behind both callbacks, passed to them as userData. It owns nothing, so the input bytes
// and the run must outlive the Explode call.
struct Callbacks {
  std::span<const std::uint8_t> input;
  std::size_t position = 0;
  std::uint32_t chunk = 0;  // most bytes handed out per read
  ExplodeRun* run = nullptr;
};

// Hands out the smallest of the requested size, the chunk and what is left, so it returns 0 once
// the input is used up. position never passes input.size(), which keeps the subtraction from
// wrapping. A chunk of 0 would look like an empty input.
std::uint32_t ReadInput(std::uint8_t* buffer, std::uint32_t size, void* userData) {
  auto& c = *static_cast<Callbacks*>(userData);
  const auto count = static_cast<std::uint32_t>(
      std::min<std::size_t>({size, c.chunk, c.input.size() - c.position}));
  std::copy_n(c.input.begin() + static_cast<std::ptrdiff_t>(c.position), count, buffer);
  c.position += count;
  return count;
}

// An empty write adds no output but still records a 0 in writes, which lets the tests tell one
// empty block from no write at all.
void WriteOutput(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
  auto& run = *static_cast<Callbacks*>(userData)->run;
  run.writes.push_back(size);
  run.output.insert(run.output.end(), buffer, buffer + size);
}

ExplodeRun RunExplode(std::span<const std::uint8_t> input, std::uint32_t chunk = 2048) {
  ExplodeRun run;
  Callbacks callbacks{input, 0, chunk, &run};
  // Deliberately misaligned: Explode must place its state itself.
  std::vector<std::uint8_t> memory(ExplodeWorkAreaSize + 1);
  // The vector is one byte larger than the work area, so the span shifted by one still has its
  // full fixed extent.
  std::span<std::uint8_t, ExplodeWorkAreaSize> workArea(memory.data() + 1, ExplodeWorkAreaSize);
  run.result = Explode(ReadInput, WriteOutput, &callbacks, workArea);
  return run;
}

// The write sizes Explode must make for n decoded bytes: 4096 for each full
// block, then the rest, possibly 0.
std::vector<std::uint32_t> ExpectedWrites(std::size_t n) {
  // Parentheses matter here: they give n / 4096 elements of value 4096, where braces would list
  // two elements. 9000 gives {4096, 4096, 808} and 4096 gives {4096, 0}.
  std::vector<std::uint32_t> writes(n / 4096, 4096);
  writes.push_back(static_cast<std::uint32_t>(n % 4096));
  return writes;
}

// ---- StormLib as the second implementation ---------------------------------

Bytes StormImplode(const Bytes& data) {
  Bytes in = data;
  in.push_back(0);  // never hand StormLib a null pointer
  // Random bytes grow when imploded, since a plain literal takes 9 bits for 8. The 64 extra bytes
  // cover the header and end code of tiny inputs.
  Bytes out(data.size() * 2 + 64);
  int outSize = static_cast<int>(out.size());
  // The length passed is that of the data, so the padding byte is not compressed.
  EXPECT_TRUE(SCompImplode(out.data(), &outSize, in.data(), static_cast<int>(data.size())));
  out.resize(static_cast<std::size_t>(outSize));
  return out;
}

// Takes the stream by value because SCompExplode wants a non-const input pointer. A refused stream
// comes back as an empty vector, which then fails the caller's comparison.
Bytes StormExplode(Bytes compressed, std::size_t expectedSize) {
  // StormLib refuses an output buffer smaller than the input.
  Bytes out(expectedSize + compressed.size() + 16);
  // outSize goes in as the capacity of out and comes back as the number of bytes decoded.
  int outSize = static_cast<int>(out.size());
  if (!SCompExplode(out.data(), &outSize, compressed.data(), static_cast<int>(compressed.size()))) {
    return {};
  }
  out.resize(static_cast<std::size_t>(outSize));
  return out;
}

// ---- test data ---------------------------------------------------------------

Bytes TextData(std::size_t n, unsigned seed) {
  static const char* const words[] = {
      "the",    "archive", "holds",  "sprites", "and",   "tables", "of",      "every",
      "level",  "monster", "item",   "palette", "frame", "with",   "a",       "direction",
      "Cathedral", "Tristram", "rogue", "encampment", "lut", "gholein", "\r\n", "\t",
      "0",      "1",       "255",    "dc6",     "cof",   "ds1",    "(listfile)", "data\\global"};
  std::mt19937 random(seed);
  Bytes text;
  while (text.size() < n) {
    const std::string word = words[random() % std::size(words)];
    text.insert(text.end(), word.begin(), word.end());
    text.push_back(random() % 7 == 0 ? '.' : ' ');
  }
  // The loop ends at or past n, so the last word may be cut in the middle.
  text.resize(n);
  return text;
}

// Record-like bytes: small counters, zero runs, a few wide values.
Bytes BinaryData(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  // Each record is 16 bytes, four fields written low byte first; a counter of 258 becomes 02 01 00
  // 00. The final resize may cut the last record.
  for (std::uint32_t record = 0; bytes.size() < n; ++record) {
    const std::uint32_t wide = random() % 3 == 0 ? static_cast<std::uint32_t>(random()) : 0x00010000u;
    const std::uint32_t fields[] = {record, static_cast<std::uint32_t>(random() % 16), 0, wide};
    for (std::uint32_t field : fields) {
      for (int b = 0; b < 4; ++b) {
        bytes.push_back(static_cast<std::uint8_t>(field >> (8 * b)));
      }
    }
  }
  bytes.resize(n);
  return bytes;
}

// The seed is unnamed because it has no effect; it is there to fit the DataMaker signature.
Bytes EqualData(std::size_t n, unsigned) { return Bytes(n, 0x5A); }

Bytes RandomData(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

using DataMaker = Bytes (*)(std::size_t, unsigned);
struct DataKind {
  const char* name;
  DataMaker make;
};
// DecodesBothLiteralModesWithEveryDictionarySize takes entries 0 and 1 by index, so keep text and
// binary first. Equal bytes would fail there, as DclEncode matches them at distance 1 and never
// reaches far back.
constexpr DataKind DataKinds[] = {
    {"text", TextData}, {"binary", BinaryData}, {"equal", EqualData}, {"random", RandomData}};

// ---- a tiny implode encoder over the code tables -----------------------------

class BitWriter {
 public:
  // Appends the low bitCount bits of value, lowest bit first, filling each byte from its lowest
  // bit. Put(1, 1) followed by Put(2, 2) gives the bits 1, 0, 1, which is the byte 0x05.
  void Put(std::uint32_t value, unsigned bitCount) {
    for (unsigned i = 0; i < bitCount; ++i) {
      // A byte is added only when the previous one is full, so back() is valid below and unused
      // bits of the last byte stay 0.
      if (bitCount_ % 8 == 0) {
        bytes_.push_back(0);
      }
      bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << (bitCount_ % 8));
      ++bitCount_;
    }
  }
  const Bytes& bytes() const { return bytes_; }
  std::size_t bitCount() const { return bitCount_; }

 private:
  Bytes bytes_;
  std::size_t bitCount_ = 0;
};

// Writes one stream: the two header bytes in the constructor, then literals and repeats in order,
// then End exactly once. A leading 0 bit marks a literal and a 1 bit a repeat or the end.
// Arguments are not checked.
class DclWriter {
 public:
  DclWriter(unsigned literalMode, unsigned dictionaryBits) : mode_(literalMode), dictionaryBits_(dictionaryBits) {
    bits_.Put(literalMode, 8);
    bits_.Put(dictionaryBits, 8);
  }
  void Literal(std::uint8_t byte) {
    bits_.Put(0, 1);
    if (mode_ == 0) {
      bits_.Put(byte, 8);
    } else {
      // Coded literals vary in length: a space takes 4 bits here and 0xFF takes 13, against a flat
      // 8 in mode 0.
      bits_.Put(DclLiteralCodeValues[byte], DclLiteralCodeLengths[byte]);
    }
  }
  void Literals(std::string_view text) {
    for (char c : text) {
      Literal(static_cast<std::uint8_t>(c));
    }
  }
  // Takes lengths from 2 to 518 and distances from 1 to 64 << dictionaryBits, or to 256 for length
  // 2. Below length 2 no base fits, and the search would step past symbol 0.
  void Repeat(unsigned length, unsigned distance) {
    bits_.Put(1, 1);
    unsigned symbol = 15;
    // Finds the highest symbol whose base does not exceed the length; the extra bits then carry
    // the remainder.
    while (DclLengthBases[symbol] + 2u > length) {
      --symbol;
    }
    bits_.Put(DclLengthCodeValues[symbol], DclLengthCodeLengths[symbol]);
    bits_.Put(length - 2 - DclLengthBases[symbol], DclLengthExtraBits[symbol]);
    // The distance code picks one of 64 steps and the low bits a place within it. Distance 4 has d
    // = 3, so step 0 and low bits 3, written in 2 bits for length 2 but in 6 for longer repeats
    // under dictionary 6. Distance 4096 gives step 63 and low bits 63.
    const unsigned lowBits = length == 2 ? 2 : dictionaryBits_;
    const unsigned d = distance - 1;
    bits_.Put(DclDistanceCodeValues[d >> lowBits], DclDistanceCodeLengths[d >> lowBits]);
    bits_.Put(d & ((1u << lowBits) - 1), lowBits);
  }
  // The end looks like a repeat with symbol 15 and its highest extra value, but no distance
  // follows. It takes 1 + 7 + 8 = 16 bits.
  void End() {
    bits_.Put(1, 1);
    bits_.Put(DclLengthCodeValues[15], DclLengthCodeLengths[15]);
    bits_.Put(255, 8);
  }
  const Bytes& bytes() const { return bits_.bytes(); }
  std::size_t bitCount() const { return bits_.bitCount(); }

 private:
  unsigned mode_;
  unsigned dictionaryBits_;
  BitWriter bits_;
};

// longestDistance stays 0 when the stream has no repeats; a test uses it to show that the matches
// reach far enough back.
struct Encoded {
  Bytes stream;
  unsigned longestDistance = 0;
};

// Greedy matching over 2-byte hash chains, within the dictionary's reach.
Encoded DclEncode(const Bytes& data, unsigned literalMode, unsigned dictionaryBits) {
  DclWriter writer(literalMode, dictionaryBits);
  const std::size_t reach = std::size_t{64} << dictionaryBits;
  // head holds the latest position of each 2-byte value, and previous links each position to the
  // one before it with the same value; -1 ends a chain.
  std::vector<int> head(65536, -1);
  std::vector<int> previous(data.size(), -1);
  // Reads two bytes, so i + 1 must be inside the data; both users check that first.
  auto key = [&](std::size_t i) { return data[i] | (data[i + 1] << 8); };
  auto remember = [&](std::size_t i) {
    if (i + 1 < data.size()) {
      previous[i] = head[key(i)];
      head[key(i)] = static_cast<int>(i);
    }
  };
  Encoded encoded;
  for (std::size_t i = 0; i < data.size();) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (i + 1 < data.size()) {
      int chain = 0;
      // The chain runs from the newest position to the oldest, so distances only grow and the
      // search can stop at the first one out of reach. The cap of 64 steps bounds the time on
      // repetitive data.
      for (int j = head[key(i)]; j >= 0 && i - static_cast<std::size_t>(j) <= reach && chain < 64;
           j = previous[j], ++chain) {
        std::size_t length = 0;
        // The match may run past i into the bytes it is about to describe. That is valid because a
        // repeat copies forward: after one 0x5A, distance 1 covers a whole run.
        while (length < 518 && i + length < data.size() && data[j + length] == data[i + length]) {
          ++length;
        }
        const std::size_t distance = i - static_cast<std::size_t>(j);
        // With 2 low bits, a length-2 repeat reaches only 64 * 4 = 256 bytes back, so a farther
        // one cannot be written.
        if (length == 2 && distance > 256) {
          continue;
        }
        // The strict comparison keeps the nearest of equally long matches, since nearer ones are
        // seen first.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
        }
      }
    }
    if (bestLength >= 2) {
      writer.Repeat(static_cast<unsigned>(bestLength), static_cast<unsigned>(bestDistance));
      encoded.longestDistance = std::max(encoded.longestDistance, static_cast<unsigned>(bestDistance));
    } else {
      writer.Literal(data[i]);
      bestLength = 1;
    }
    // Positions inside a repeat are entered too, so that later matches can start there.
    for (std::size_t k = 0; k < bestLength; ++k) {
      remember(i + k);
    }
    i += bestLength;
  }
  writer.End();
  encoded.stream = writer.bytes();
  return encoded;
}

// ---- the code tables -----------------------------------------------------------

TEST(ExplodeCodeTables, ValuesFollowFromTheLengthsAsListed) {
  const std::array<std::uint16_t, 16> lengthValues = {0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                                                      0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00};
  EXPECT_EQ(DclLengthCodeValues, lengthValues);

  EXPECT_EQ(DclDistanceCodeValues[0], 0x03);
  EXPECT_EQ(DclDistanceCodeValues[1], 0x0D);
  EXPECT_EQ(DclDistanceCodeValues[2], 0x05);
  EXPECT_EQ(DclDistanceCodeValues[3], 0x19);
  EXPECT_EQ(DclDistanceCodeValues[63], 0x00);

  const struct {
    std::uint8_t byte;
    std::uint16_t value;
    std::uint8_t length;
  } literals[] = {{0x20, 0x000F, 4},  {0x61, 0x0007, 5},  {0x65, 0x001B, 5}, {0x0A, 0x0062, 7},
                  {0x00, 0x0490, 11}, {0x80, 0x0240, 13}, {0xFF, 0x0000, 13}};
  for (const auto& literal : literals) {
    // The cast makes GoogleTest print the byte as a number instead of a character.
    EXPECT_EQ(DclLiteralCodeValues[literal.byte], literal.value) << int(literal.byte);
    EXPECT_EQ(DclLiteralCodeLengths[literal.byte], literal.length) << int(literal.byte);
  }
}

// ---- byte-exact against StormLib --------------------------------------------------

TEST(Explode, DecodesWhatStormLibImplodedByteForByte) {
  // 4095, 4096 and 4097 lie around the block size, where the last write becomes 4095, 0 and 1
  // bytes long.
  const std::size_t sizes[] = {0, 1, 1000, 2000, 4095, 4096, 4097, std::size_t{1} << 20};
  std::set<int> dictionarySizes;
  for (const DataKind& kind : DataKinds) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(size) + " bytes");
      const Bytes original = kind.make(size, static_cast<unsigned>(size));
      const Bytes compressed = StormImplode(original);
      ASSERT_GE(compressed.size(), 4u);
      EXPECT_EQ(compressed[0], 0);  // StormLib only writes plain literals
      dictionarySizes.insert(compressed[1]);

      // Chunks of 5 bytes force many refills in the middle of the stream; the output and the write
      // sizes must not depend on them.
      for (std::uint32_t chunk : {2048u, 5u}) {
        const ExplodeRun run = RunExplode(compressed, chunk);
        if (size == 0) {
          // The empty stream is exactly 4 bytes, which the format rejects.
          EXPECT_EQ(run.result, ExplodeBadData);
          EXPECT_TRUE(run.writes.empty());
          continue;
        }
        EXPECT_EQ(run.result, ExplodeOk);
        EXPECT_EQ(run.writes, ExpectedWrites(size));
        EXPECT_TRUE(run.output == original);
      }
    }
  }
  // StormLib chooses the dictionary size itself, so this confirms that the sizes listed above
  // still bring out all three.
  EXPECT_EQ(dictionarySizes, (std::set<int>{4, 5, 6}));
}

// StormLib never writes coded literals, so those streams are made here from
// the code tables; StormLib's own explode confirms each stream first.
TEST(Explode, DecodesBothLiteralModesWithEveryDictionarySize) {
  for (unsigned mode : {0u, 1u}) {
    for (unsigned dictionaryBits : {4u, 5u, 6u}) {
      for (const DataKind& kind : {DataKinds[0], DataKinds[1]}) {
        SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(mode) + " dictionary " +
                     std::to_string(dictionaryBits));
        // 9000 bytes are more than twice the largest reach of 4096, so far matches are possible
        // with each dictionary size.
        const Bytes original = kind.make(9000, mode * 10 + dictionaryBits);
        const Encoded encoded = DclEncode(original, mode, dictionaryBits);
        // The matches must use the far half of the window, or the size would not matter.
        EXPECT_GT(encoded.longestDistance, 32u << dictionaryBits);
        ASSERT_TRUE(StormExplode(encoded.stream, original.size()) == original);

        const ExplodeRun run = RunExplode(encoded.stream);
        EXPECT_EQ(run.result, ExplodeOk);
        EXPECT_EQ(run.writes, ExpectedWrites(original.size()));
        EXPECT_TRUE(run.output == original);
      }
    }
  }
}

// ---- hand-built streams for the edge cases ----------------------------------------

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A valid stream without data still ends in a write of size 0, unlike a rejected one, which writes
// nothing.
TEST(Explode, EndCodeFirstWritesOneEmptyBlock) {
  DclWriter writer(0, 4);
  writer.End();
  Bytes stream = writer.bytes();
  stream.push_back(0);  // 4 bytes alone would be refused
  const ExplodeRun run = RunExplode(stream);
  EXPECT_EQ(run.result, ExplodeOk);
  EXPECT_EQ(run.writes, std::vector<std::uint32_t>{0});
}

TEST(Explode, RepeatsCopyForwardAndLengthTwoTakesTwoDistanceBits) {
  struct Case {
    const char* name;
    unsigned mode;
    // The builders capture nothing, so the lambdas convert to plain function pointers.
    void (*build)(DclWriter&);
    std::string expected;
  } cases[] = {
      {"distance 1 length 10 repeats the last byte", 0,
       [](DclWriter& w) {
         w.Literals("xA");
         w.Repeat(10, 1);
       },
       "xAAAAAAAAAAA"},
      {"distance 3 length 7 repeats a pattern", 1,
       [](DclWriter& w) {
         w.Literals("abc");
         w.Repeat(7, 3);
       },
       "abcabcabca"},
      {"length 2 reads 2 low distance bits under dictionary 6", 0,
       [](DclWriter& w) {
         // The repeat copies "AB" from 4 bytes back. Reading 6 low distance bits instead of 2
         // would swallow bits of the literal after it, which is why an "E" follows.
         w.Literals("ABCD");
         w.Repeat(2, 4);
         w.Literals("E");
       },
       "ABCDABE"},
      {"length 3 reads all 6 low distance bits", 1,
       [](DclWriter& w) {
         w.Literals("ABCD");
         w.Repeat(3, 4);
         w.Literals("E");
       },
       "ABCDABCE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DclWriter writer(c.mode, 6);
    c.build(writer);
    writer.End();
    ASSERT_EQ(AsText(StormExplode(writer.bytes(), c.expected.size())), c.expected);
    const ExplodeRun run = RunExplode(writer.bytes());
    EXPECT_EQ(run.result, ExplodeOk);
    EXPECT_EQ(AsText(run.output), c.expected);
  }
}

// The farthest distances are 1024, 2048 and 4096, each using distance code 63 with all low bits
// set. At 4096 the literals fill a whole block, so the repeat opens the next block and must still
// find the first byte of the one before.
TEST(Explode, DistancesReachAsFarAsTheDictionarySizeAllows) {
  for (unsigned dictionaryBits : {4u, 5u, 6u}) {
    SCOPED_TRACE(dictionaryBits);
    const unsigned farthest = 64u << dictionaryBits;
    Bytes expected = RandomData(farthest, dictionaryBits);
    DclWriter writer(0, dictionaryBits);
    for (std::uint8_t byte : expected) {
      writer.Literal(byte);
    }
    writer.Repeat(20, farthest);
    writer.End();
    expected.insert(expected.end(), expected.begin(), expected.begin() + 20);
    ASSERT_TRUE(StormExplode(writer.bytes(), expected.size()) == expected);
    const ExplodeRun run = RunExplode(writer.bytes());
    EXPECT_EQ(run.result, ExplodeOk);
    EXPECT_TRUE(run.output == expected);
  }
}

// The repeat starts at offset 4095, so 1 byte falls in the first block and 517 go beyond it. With
// the "!" the total is 4614 bytes, hence writes of 4096 and 518.
TEST(Explode, LongestRepeatStartingAtTheBlockEndFitsTheWindow) {
  Bytes expected = TextData(4095, 1);
  DclWriter writer(1, 6);
  for (std::uint8_t byte : expected) {
    writer.Literal(byte);
  }
  writer.Repeat(518, 1);
  writer.Literal('!');
  writer.End();
  expected.insert(expected.end(), 518, expected.back());
  expected.push_back('!');
  const ExplodeRun run = RunExplode(writer.bytes());
  EXPECT_EQ(run.result, ExplodeOk);
  EXPECT_EQ(run.writes, (std::vector<std::uint32_t>{4096, 518}));
  EXPECT_TRUE(run.output == expected);
}

TEST(Explode, BadHeadersWriteNothing) {
  const struct {
    Bytes input;
    std::uint32_t result;
  } cases[] = {
      {{0, 3, 0x01, 0xFF, 0x00}, ExplodeBadDictionarySize},
      {{0, 7, 0x01, 0xFF, 0x00}, ExplodeBadDictionarySize},
      {{2, 7, 0x01, 0xFF, 0x00}, ExplodeBadDictionarySize},  // the dictionary is checked first
      {{2, 4, 0x01, 0xFF, 0x00}, ExplodeBadLiteralMode},
      {{0, 4, 0x01, 0xFF}, ExplodeBadData},  // exactly 4 bytes, even a valid empty stream
      {{}, ExplodeBadData},
      {{0}, ExplodeBadData},
      {{0, 4}, ExplodeBadData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const ExplodeRun run = RunExplode(c.input);
    EXPECT_EQ(run.result, c.result);
    EXPECT_TRUE(run.writes.empty());
  }
}

TEST(Explode, EndCodeEndingWithTheInputIsAccepted) {
  // The header, 8 nine-bit literals and the 16-bit end code fill exactly 13 bytes.
  DclWriter writer(0, 5);
  writer.Literals("12345678");
  writer.End();
  // Makes sure no padding bits follow the end code; with spare bits the test would no longer cover
  // input that ends exactly there.
  ASSERT_EQ(writer.bitCount(), 13u * 8);
  const ExplodeRun run = RunExplode(writer.bytes());
  EXPECT_EQ(run.result, ExplodeOk);
  EXPECT_EQ(AsText(run.output), "12345678");
}

TEST(Explode, StreamCutShortEndsWithWhatWasDecoded) {
  const Bytes original = TextData(6000, 7);
  const Bytes compressed = StormImplode(original);
  // Starts at 3 because shorter inputs are refused outright. A length of exactly 4 is refused as
  // well, while 3 and 5 are decoded until the input runs out.
  for (std::size_t cut = 3; cut < compressed.size(); ++cut) {
    SCOPED_TRACE(cut);
    const ExplodeRun run = RunExplode(std::span(compressed).first(cut));
    if (cut == 4) {
      EXPECT_EQ(run.result, ExplodeBadData);
      continue;
    }
    EXPECT_EQ(run.result, ExplodeInputEnded);
    // Running out of input still flushes what was decoded, even if that block is empty.
    ASSERT_FALSE(run.writes.empty());
    ASSERT_LE(run.output.size(), original.size());
    EXPECT_TRUE(std::equal(run.output.begin(), run.output.end(), original.begin()));
  }
}

TEST(Explode, RandomInputStaysInBoundsAndEnds) {
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    // At least 3 bytes, so both header bytes exist to be overwritten below. Odd rounds keep their
    // random header, and most of those are rejected early.
    Bytes input = RandomData(3 + random() % 3000, static_cast<unsigned>(round));
    if (round % 2 == 0) {  // mostly valid headers, so the bit stream gets decoded
      input[0] = static_cast<std::uint8_t>(random() % 2);
      input[1] = static_cast<std::uint8_t>(4 + random() % 3);
    }
    // The chunk lies between 1 and 2048; 0 would end the input before the first byte.
    const ExplodeRun run = RunExplode(input, 1 + random() % 2048);
    ASSERT_LE(run.result, 4u);
    // An element takes at least 5 bits (a 4-bit coded literal) and yields at most 518 bytes.
    EXPECT_LE(run.output.size(), input.size() * 8 / 5 * 518);
  }
}

}  // namespace
}  // namespace kq
