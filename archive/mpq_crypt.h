#pragma once
// The archive format's hash and cipher.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kq {

// Five rows of 256: rows 0..3 serve HashFileName types 0..3, row 4 the cipher.
using CryptTable = std::array<std::uint32_t, 1280>;

constexpr CryptTable BuildCryptTable() {
    CryptTable table{};
    std::uint32_t seed = 0x00100001;
    for (std::uint32_t i = 0; i < 256; ++i) {
        for (std::uint32_t row = 0; row < 5; ++row) {
            seed = (seed * 125 + 3) % 0x2AAAAB;
            std::uint32_t high = seed & 0xFFFF;
            seed = (seed * 125 + 3) % 0x2AAAAB;
            std::uint32_t low = seed & 0xFFFF;
            table[i + 256 * row] = (high << 16) | low;
        }
    }
    return table;
}

// The table depends on nothing, so it is computed once at compile time and
// shared by every archive.
inline constexpr CryptTable Crypt = BuildCryptTable();

enum HashType : std::uint32_t { HashPosition = 0, HashCheckA = 1, HashCheckB = 2, HashKey = 3 };

// Letters a..z hash like A..Z; every other byte as it stands.
std::uint32_t HashFileName(std::string_view name, std::uint32_t hashType);

// Decrypts whole 32-bit little-endian words in place; trailing bytes of a
// block that is not a multiple of 4 stay as they are.
void DecryptBlock(std::span<std::uint8_t> bytes, std::uint32_t key);
void DecryptWords(std::span<std::uint32_t> words, std::uint32_t key);
// The inverse of DecryptWords, for the tables an archive writer stores.
void EncryptWords(std::span<std::uint32_t> words, std::uint32_t key);

}  // namespace kq
