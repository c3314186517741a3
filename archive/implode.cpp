#include "archive/implode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "archive/explode_code_tables.h"

namespace kq {

namespace {

constexpr std::uint32_t MinLength = 2;
constexpr std::uint32_t MaxLength = 518;  // 519 is the end code
constexpr std::uint32_t MaxShortDistance = 256;  // length 2: 2 low bits
// How hard the search looks. A repeat of `sufficient` bytes is taken as
// found: the positions it covers are not searched from, and only the longest
// such repeat is kept. `chain` candidates are looked at per position, nearest
// first. Text repeats words and fields of every length, and a repeat that
// begins inside a long one often reaches further: there the search goes on to
// 24 bytes but looks at fewer candidates (most are the same short words).
// Sprites, tiles and tables repeat long runs at distances far down a chain
// of short repeats, and gain little from searching inside a long repeat.
struct SearchEffort {
    std::uint32_t sufficient;
    int chain;
};
constexpr SearchEffort TextEffort{24, 32};
constexpr SearchEffort OtherEffort{12, 256};
constexpr std::size_t HashSize = 1 << 12;
constexpr std::uint32_t Unreached = std::numeric_limits<std::uint32_t>::max();

struct LengthCode {
    std::uint8_t symbol;
    std::uint8_t bits;  // flag, code and extra bits together
};

constexpr std::array<LengthCode, MaxLength + 2> LengthCodes = [] {
    std::array<LengthCode, MaxLength + 2> codes{};
    for (std::uint32_t length = MinLength; length <= MaxLength + 1; ++length) {
        std::uint8_t symbol = 0;
        while (symbol + 1 < 16 && DclLengthBases[symbol + 1] <= length - 2) ++symbol;
        codes[length] = {symbol, static_cast<std::uint8_t>(1 + DclLengthCodeLengths[symbol] + DclLengthExtraBits[symbol])};
    }
    return codes;
}();

// LSB-first bit output, as explode reads it, into room reserved for the
// worst case: whole 64-bit words are stored, no check per byte.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : start_(out), out_(out) {}
    void Put(std::uint32_t value, std::uint32_t count) {
        buffer_ |= static_cast<std::uint64_t>(value & ((1u << count) - 1)) << count_;
        count_ += count;
        if (count_ >= 32) {
            std::memcpy(out_, &buffer_, 8);  // little-endian: the low bytes first
            out_ += 4;
            buffer_ >>= 32;
            count_ -= 32;
        }
    }
    // The bytes written, the last one padded with zero bits.
    std::size_t Flush() {
        std::memcpy(out_, &buffer_, 8);
        return static_cast<std::size_t>(out_ - start_) + (count_ + 7) / 8;
    }

private:
    std::uint8_t* start_;
    std::uint8_t* out_;
    std::uint64_t buffer_ = 0;
    std::uint32_t count_ = 0;
};

std::uint32_t DictionaryBits(std::uint32_t size) {
    if (size <= 1024) return 4;
    if (size <= 2048) return 5;
    return 6;
}

std::uint32_t Hash3(const std::uint8_t* p) {
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> 20;
}

std::uint32_t Hash4(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> 20;
}

std::uint32_t Hash2(const std::uint8_t* p) { return (p[0] | (p[1] << 8)) * 40503u >> 4 & (HashSize - 1); }

std::uint32_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit) {
    std::uint32_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<std::uint32_t>(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

bool LooksLikeText(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\r' && b != '\n')) return false;
    return true;
}

void Imploder::Implode(std::span<const std::uint8_t> input, ImplodeMode mode, std::uint32_t dictionarySize,
                       std::vector<std::uint8_t>& out) {
    const std::uint32_t dictBits = DictionaryBits(dictionarySize);
    const std::uint32_t window = 64u << dictBits;
    const std::size_t n = input.size();
    const std::uint8_t* data = input.data();
    const SearchEffort effort = LooksLikeText(input) ? TextEffort : OtherEffort;

    std::array<std::uint32_t, 256> literalBits{};
    for (std::size_t b = 0; b < 256; ++b)
        literalBits[b] = mode == ImplodeMode::Ascii ? 1u + DclLiteralCodeLengths[b] : 9u;
    auto distanceBits = [&](std::uint32_t distance, std::uint32_t length) {
        const std::uint32_t low = length == 2 ? 2 : dictBits;
        return DclDistanceCodeLengths[(distance - 1) >> low] + low;
    };

    cost_.assign(n + 1, Unreached);
    step_.resize(n + 1);
    previous4_.resize(n);
    previous3_.resize(n);
    previous2_.resize(n);
    std::array<std::int32_t, HashSize> head4;
    std::array<std::int32_t, HashSize> head3;
    std::array<std::int32_t, HashSize> head2;
    head4.fill(-1);
    head3.fill(-1);
    head2.fill(-1);

    cost_[0] = 0;
    std::size_t searchFrom = 0;  // positions before it lie inside a repeat taken as found
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t here = cost_[i];
        const std::uint32_t left = static_cast<std::uint32_t>(std::min<std::size_t>(n - i, MaxLength));
        std::int32_t chain4 = -1, chain3 = -1, chain2 = -1;
        std::uint32_t h4 = 0, h3 = 0, h2 = 0;
        if (n - i >= 4) {
            h4 = Hash4(data + i);
            chain4 = head4[h4];
        }
        if (n - i >= 3) {
            h3 = Hash3(data + i);
            chain3 = head3[h3];
        }
        if (n - i >= 2) {
            h2 = Hash2(data + i);
            chain2 = head2[h2];
        }
        if (i >= searchFrom && here != Unreached) {
            if (here + literalBits[data[i]] < cost_[i + 1]) {
                cost_[i + 1] = here + literalBits[data[i]];
                step_[i + 1] = {1, 0};
            }
            // The nearest pair is the cheapest length-2 repeat.
            for (std::int32_t c = chain2; c >= 0 && i - static_cast<std::size_t>(c) <= MaxShortDistance;
                 c = previous2_[c]) {
                if (data[c] == data[i] && data[c + 1] == data[i + 1]) {
                    const auto d = static_cast<std::uint32_t>(i - c);
                    const std::uint32_t bits = here + LengthCodes[2].bits + distanceBits(d, 2);
                    if (bits < cost_[i + 2]) {
                        cost_[i + 2] = bits;
                        step_[i + 2] = {2, static_cast<std::uint16_t>(d)};
                    }
                    break;
                }
            }
            // The nearest repeat of 3 is the cheapest one: the first true
            // one on the 3-byte chain.
            std::uint32_t best = 2;
            int tries = effort.chain;
            for (std::int32_t c = chain3; c >= 0 && tries-- > 0; c = previous3_[c]) {
                const auto d = static_cast<std::uint32_t>(i - c);
                if (d > window) break;
                if (data[c] != data[i] || data[c + 1] != data[i + 1] || data[c + 2] != data[i + 2]) continue;
                const std::uint32_t bits = here + LengthCodes[3].bits + distanceBits(d, 3);
                if (bits < cost_[i + 3]) {
                    cost_[i + 3] = bits;
                    step_[i + 3] = {3, static_cast<std::uint16_t>(d)};
                }
                best = 3;
                break;
            }
            // Longer repeats, on the 4-byte chain (none without a repeat of
            // 3): nearer candidates cost no more, so each length is given the
            // nearest distance that reaches it.
            std::uint32_t longest = 0, longestDistance = 0;
            tries = effort.chain;
            for (std::int32_t c = best == 3 ? chain4 : -1; c >= 0 && tries-- > 0; c = previous4_[c]) {
                const auto d = static_cast<std::uint32_t>(i - c);
                if (d > window) break;
                if (best < left) {
                    // A longer repeat than the best ends in the same four bytes.
                    std::uint32_t x, y;
                    std::memcpy(&x, data + c + best - 3, 4);
                    std::memcpy(&y, data + i + best - 3, 4);
                    if (x != y) continue;
                }
                const std::uint32_t length = MatchLength(data + c, data + i, left);
                if (length <= best) continue;
                const std::uint32_t dBits = distanceBits(d, 3);
                const std::uint32_t last = std::min(length, effort.sufficient - 1);
                for (std::uint32_t l = best + 1; l <= last; ++l) {
                    const std::uint32_t bits = here + LengthCodes[l].bits + dBits;
                    if (bits < cost_[i + l]) {
                        cost_[i + l] = bits;
                        step_[i + l] = {static_cast<std::uint16_t>(l), static_cast<std::uint16_t>(d)};
                    }
                }
                best = length;
                // Past the sufficient length only the longest repeat is kept:
                // the search goes on for one that reaches further.
                if (length >= effort.sufficient) {
                    longest = length;
                    longestDistance = d;
                }
                if (length == left) break;
            }
            if (longest) {
                const std::uint32_t bits = here + LengthCodes[longest].bits + distanceBits(longestDistance, 3);
                if (bits < cost_[i + longest]) {
                    cost_[i + longest] = bits;
                    step_[i + longest] = {static_cast<std::uint16_t>(longest), static_cast<std::uint16_t>(longestDistance)};
                }
                searchFrom = i + longest;
            }
        }
        if (n - i >= 4) {
            previous4_[i] = chain4;
            head4[h4] = static_cast<std::int32_t>(i);
        }
        if (n - i >= 3) {
            previous3_[i] = chain3;
            head3[h3] = static_cast<std::int32_t>(i);
        }
        if (n - i >= 2) {
            previous2_[i] = chain2;
            head2[h2] = static_cast<std::int32_t>(i);
        }
    }

    path_.clear();
    for (std::size_t at = n; at > 0;) {
        path_.push_back(step_[at]);
        at -= step_[at].length;
    }

    const std::size_t start = out.size();
    // At most 14 bits a byte (the longest literal code and its flag; a
    // repeat costs less a byte), the end code, and a word of slack for the
    // last store.
    out.resize(start + 2 + (n * 14 + 7) / 8 + 16);
    out[start] = static_cast<std::uint8_t>(mode);
    out[start + 1] = static_cast<std::uint8_t>(dictBits);
    BitWriter bits(out.data() + start + 2);
    std::size_t at = 0;
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
        if (it->length == 1) {
            const std::uint8_t byte = data[at];
            if (mode == ImplodeMode::Ascii) bits.Put(DclLiteralCodeValues[byte] << 1, 1 + DclLiteralCodeLengths[byte]);
            else bits.Put(static_cast<std::uint32_t>(byte) << 1, 9);
            at += 1;
            continue;
        }
        const std::uint32_t length = it->length;
        const LengthCode code = LengthCodes[length];
        bits.Put((DclLengthCodeValues[code.symbol] << 1) | 1, 1 + DclLengthCodeLengths[code.symbol]);
        if (DclLengthExtraBits[code.symbol])
            bits.Put(length - 2 - DclLengthBases[code.symbol], DclLengthExtraBits[code.symbol]);
        const std::uint32_t low = length == 2 ? 2 : dictBits;
        const std::uint32_t d = it->distance - 1u;
        bits.Put(DclDistanceCodeValues[d >> low], DclDistanceCodeLengths[d >> low]);
        bits.Put(d & ((1u << low) - 1), low);
        at += length;
    }
    // The end code: length symbol 15 with extra bits 255.
    bits.Put((DclLengthCodeValues[15] << 1) | 1, 1 + DclLengthCodeLengths[15]);
    bits.Put(0xFF, DclLengthExtraBits[15]);
    out.resize(start + 2 + bits.Flush());
    // A stream of exactly 4 bytes (an empty input) is refused by every DCL
    // explode: one byte more, after the end code, is never read.
    if (out.size() - start == 4) out.push_back(0);
}

std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> input, ImplodeMode mode, std::uint32_t dictionarySize) {
    Imploder imploder;
    std::vector<std::uint8_t> out;
    out.reserve(input.size() / 2 + 16);
    imploder.Implode(input, mode, dictionarySize, out);
    return out;
}

}  // namespace kq
