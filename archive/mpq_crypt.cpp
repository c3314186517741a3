/*
 * Hashes names and runs the archive cipher over 32-bit words, both drawing on the Crypt table.
 * Each call starts a fresh Cipher from its key, and its state carries from word to word, so a span
 * must be processed whole and in order.
 */
#include "archive/mpq_crypt.h"

#include "platform/byte_reader.h"

namespace kq {

std::uint32_t HashFileName(std::string_view name, std::uint32_t hashType) {
    std::uint32_t seed1 = 0x7FED7FED;
    std::uint32_t seed2 = 0xEEEEEEEE;
    // Unsigned, so that bytes above 0x7F index forward into the row.
    for (unsigned char c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 0x20);
        seed1 = Crypt[hashType * 256 + c] ^ (seed1 + seed2);
        seed2 = c + seed1 + seed2 * 33 + 3;
    }
    return seed1;
}

namespace {
struct Cipher {
    std::uint32_t key;
    std::uint32_t seed2 = 0xEEEEEEEE;
    std::uint32_t Next(std::uint32_t word) {
        seed2 += Crypt[1024 + (key & 0xFF)];
        std::uint32_t plain = word ^ (key + seed2);
        key = ((~key << 21) + 0x11111111) | (key >> 11);
        // The plain word feeds seed2 here and in Encrypt alike, which keeps both directions in
        // step.
        seed2 = plain + seed2 * 33 + 3;
        return plain;
    }
    std::uint32_t Encrypt(std::uint32_t plain) {
        seed2 += Crypt[1024 + (key & 0xFF)];
        const std::uint32_t word = plain ^ (key + seed2);
        key = ((~key << 21) + 0x11111111) | (key >> 11);
        seed2 = plain + seed2 * 33 + 3;
        return word;
    }
};
}  // namespace

void EncryptWords(std::span<std::uint32_t> words, std::uint32_t key) {
    Cipher cipher{key};
    for (auto& w : words) w = cipher.Encrypt(w);
}

void DecryptBlock(std::span<std::uint8_t> bytes, std::uint32_t key) {
    Cipher cipher{key};
    // Ten bytes give words at 0 and 4.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        StoreLe32(&bytes[i], cipher.Next(LoadLe32(&bytes[i])));
}

void DecryptWords(std::span<std::uint32_t> words, std::uint32_t key) {
    Cipher cipher{key};
    for (auto& w : words) w = cipher.Next(w);
}

}  // namespace kq
