/*
 * Loads little-endian integers from raw pointers, unchecked, and wraps them in ByteReader, which
 * checks the length before each read. A failed read returns zero or an empty span, so a caller may
 * read several fields in a row and test Ok() once at the end.
 */
#pragma once
// A little-endian reader over a span that knows its end: a read past the end
// fails (and sets a sticky flag) instead of touching memory.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace kq {

inline std::uint16_t LoadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    // Each byte is widened before shifting, as a high byte shifted by 24 would not fit a signed
    // int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LoadLe64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    // Cannot wrap around, because pos_ never exceeds the size.
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Size() const { return bytes_.size(); }

    // The end itself is a valid position. Seeking back after a failure makes bytes readable again
    // but leaves Ok() false.
    bool Seek(std::size_t pos) {
        if (pos > bytes_.size()) return Fail();
        pos_ = pos;
        return true;
    }
    bool Skip(std::size_t count) { return count <= Remaining() ? (pos_ += count, true) : Fail(); }

    std::uint8_t U8() { return Has(1) ? bytes_[pos_++] : 0; }
    std::uint16_t U16() {
        if (!Has(2)) return 0;
        auto v = LoadLe16(&bytes_[pos_]);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Has(4)) return 0;
        auto v = LoadLe32(&bytes_[pos_]);
        pos_ += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // The next `count` bytes, or an empty span (and failure) when short.
    std::span<const std::uint8_t> Bytes(std::size_t count) {
        if (!Has(count)) return {};
        auto s = bytes_.subspan(pos_, count);
        pos_ += count;
        return s;
    }

private:
    // Comparing with what remains, instead of adding n to pos_, keeps a huge n from overflowing.
    bool Has(std::size_t n) { return n <= Remaining() ? true : Fail(); }
    bool Fail() {
        ok_ = false;
        // Moving to the end makes later reads of one or more bytes fail as well.
        pos_ = bytes_.size();
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace kq
