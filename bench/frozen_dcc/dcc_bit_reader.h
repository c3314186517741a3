#pragma once
// Frozen: the DCC decoder as it stood before its decoding was split into
// steps and sped up, kept unchanged (in kq::frozen) as the anchor that
// bench/dcc_decode_bench measures today's decoder against in the same run.
// A checked bit reader for DCC streams. Bits are numbered from the least
// significant bit of byte 0 upwards; a field is read least significant bit
// first. The reader covers a range of bit positions of its bytes: a read that
// would go past the range's end reads nothing, returns 0 and fails, and the
// failure sticks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_reader.h"

namespace kq::frozen {

class DccBitReader {
public:
    DccBitReader() = default;
    // Bits [startBit, endBit) of the bytes; the end is clipped to the bytes.
    DccBitReader(std::span<const std::uint8_t> bytes, std::uint64_t startBit, std::uint64_t endBit)
        : bytes_(bytes), start_(startBit), end_(endBit < bytes.size() * 8 ? endBit : bytes.size() * 8), pos_(startBit) {
        if (start_ > end_) ok_ = false;
    }

    bool Ok() const { return ok_; }
    std::uint64_t Position() const { return pos_; }
    std::uint64_t Start() const { return start_; }
    std::uint64_t End() const { return end_; }
    std::uint64_t Remaining() const { return ok_ && pos_ < end_ ? end_ - pos_ : 0; }
    void Restart() { pos_ = start_; }

    // An unsigned field of 0..32 bits; width 0 reads 0 and consumes nothing.
    // One load of the (up to) 8 bytes that hold the field: 7 bits of offset
    // and 32 of field fit in 64.
    std::uint32_t Bits(int width) {
        if (width < 0 || width > 32) return Fail();
        if (width == 0) return 0;
        if (!ok_ || static_cast<std::uint64_t>(width) > end_ - pos_) return Fail();
        const std::size_t at = static_cast<std::size_t>(pos_ >> 3);
        std::uint64_t word;
        if (bytes_.size() - at >= 8) {
            word = LoadLe64(bytes_.data() + at);
        } else {
            word = 0;
            for (std::size_t i = 0; at + i < bytes_.size(); ++i) word |= std::uint64_t{bytes_[at + i]} << (8 * i);
        }
        const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
        const auto value = static_cast<std::uint32_t>((word >> (pos_ & 7)) & mask);
        pos_ += static_cast<std::uint64_t>(width);
        return value;
    }
    // A signed field, sign-extended from its top bit; 32 bits are taken as read.
    std::int32_t Signed(int width) {
        const std::uint32_t value = Bits(width);
        if (width <= 0 || width >= 32) return static_cast<std::int32_t>(value);
        const std::uint32_t top = 1u << (width - 1);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value ^ top) - static_cast<std::int64_t>(top));
    }
    bool Bit() { return Bits(1) != 0; }

    // Moves to the next byte boundary (nothing when already on one).
    bool AlignToByte() { return Skip((8 - (pos_ & 7)) & 7); }
    bool Skip(std::uint64_t bits) {
        if (!ok_ || bits > end_ - pos_) return Fail();
        pos_ += bits;
        return true;
    }

private:
    std::uint32_t Fail() {
        ok_ = false;
        return 0;
    }

    std::span<const std::uint8_t> bytes_;
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace kq::frozen
