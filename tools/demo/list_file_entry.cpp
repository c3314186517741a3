// The archive's hash table is decrypted, one entry's check values are
// replaced and the table is encrypted again. The hashing and the cipher are
// written out here rather than taken from the program's reader, so that the
// archives stay a check on that reader.
#include "tools/demo/list_file_entry.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

namespace kq::demo {
namespace {

// Five rows of 256 values: rows 0..2 for the name hashes, row 3 for keys, row
// 4 for the cipher.
std::array<std::uint32_t, 0x500> MakeCryptTable() {
    std::array<std::uint32_t, 0x500> table{};
    std::uint32_t seed = 0x00100001;
    auto next = [&seed] {
        seed = (seed * 125 + 3) % 0x2AAAAB;
        return seed & 0xFFFF;
    };
    for (std::uint32_t column = 0; column < 0x100; ++column)
        for (std::uint32_t row = 0; row < 5; ++row) {
            const std::uint32_t high = next() << 16;
            table[row * 0x100 + column] = high | next();
        }
    return table;
}

const std::array<std::uint32_t, 0x500>& CryptTable() {
    static const std::array<std::uint32_t, 0x500> table = MakeCryptTable();
    return table;
}

enum : std::uint32_t { HashSlot = 0, HashCheckA = 1, HashCheckB = 2, HashKey = 3 };

// Game paths hash without regard to case, with / and \ alike.
std::uint32_t HashName(std::string_view name, std::uint32_t kind) {
    std::uint32_t seed1 = 0x7FED7FED, seed2 = 0xEEEEEEEE;
    for (char c : name) {
        std::uint32_t ch = static_cast<unsigned char>(c);
        if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
        if (ch == '/') ch = '\\';
        seed1 = CryptTable()[kind * 0x100 + ch] ^ (seed1 + seed2);
        seed2 = ch + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

// One step of the cipher over the plain word: the running seed and key move
// on the same way when encrypting and decrypting.
struct Cipher {
    std::uint32_t key;
    std::uint32_t seed = 0xEEEEEEEE;
    std::uint32_t Mask() {
        seed += CryptTable()[0x400 + (key & 0xFF)];
        return key + seed;
    }
    void Advance(std::uint32_t plain) {
        key = ((~key << 21) + 0x11111111) | (key >> 11);
        seed = plain + seed + (seed << 5) + 3;
    }
};

void Decrypt(std::vector<std::uint32_t>& words, std::uint32_t key) {
    Cipher cipher{key};
    for (std::uint32_t& word : words) {
        word ^= cipher.Mask();
        cipher.Advance(word);
    }
}

void Encrypt(std::vector<std::uint32_t>& words, std::uint32_t key) {
    Cipher cipher{key};
    for (std::uint32_t& word : words) {
        const std::uint32_t plain = word;
        word ^= cipher.Mask();
        cipher.Advance(plain);
    }
}

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Fail(const std::string& archivePath, const char* what) {
    std::fprintf(stderr, "make-demo-game: %s: %s\n", archivePath.c_str(), what);
    return false;
}

// Hash entry words: check A, check B, locale, block index.
constexpr std::size_t EntryWords = 4;
constexpr std::uint32_t NeverUsed = 0xFFFFFFFF;

}  // namespace

std::string ListFileStandIn(std::uint32_t hashTableSize) {
    const std::uint32_t mask = hashTableSize - 1;
    const std::uint32_t slot = HashName(ListFileName, HashSlot) & mask;
    // About hashTableSize tries; the same name comes out on every run.
    for (std::uint32_t n = 0;; ++n) {
        std::string name = "list stand-in " + std::to_string(n);
        if ((HashName(name, HashSlot) & mask) == slot) return name;
    }
}

bool RenameToListFile(const std::string& archivePath, std::string_view standIn) {
    std::fstream file(archivePath, std::ios::in | std::ios::out | std::ios::binary);
    std::array<std::uint8_t, 32> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size()))
        return Fail(archivePath, "cannot read the header");
    if (Le32(&header[0]) != 0x1A51504D) return Fail(archivePath, "not an archive");
    const std::uint32_t tableOffset = Le32(&header[16]);
    const std::uint32_t entries = Le32(&header[24]);
    if (entries == 0 || (entries & (entries - 1)) != 0) return Fail(archivePath, "odd hash table size");

    std::vector<std::uint32_t> words(entries * EntryWords);
    std::vector<std::uint8_t> bytes(words.size() * 4);
    file.seekg(tableOffset);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Fail(archivePath, "cannot read hash table");
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = Le32(&bytes[4 * i]);
    const std::uint32_t tableKey = HashName("(hash table)", HashKey);
    Decrypt(words, tableKey);

    const std::uint32_t checkA = HashName(standIn, HashCheckA), checkB = HashName(standIn, HashCheckB);
    const std::uint32_t first = HashName(standIn, HashSlot) & (entries - 1);
    std::size_t found = words.size();
    for (std::uint32_t step = 0; step < entries; ++step) {
        const std::size_t at = ((first + step) & (entries - 1)) * EntryWords;
        if (words[at + 2] == NeverUsed) break;
        if (words[at] == checkA && words[at + 1] == checkB) {
            found = at;
            break;
        }
    }
    if (found == words.size()) return Fail(archivePath, "stand-in for the list file not found");
    words[found] = HashName(ListFileName, HashCheckA);
    words[found + 1] = HashName(ListFileName, HashCheckB);

    Encrypt(words, tableKey);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    file.seekp(tableOffset);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !file.flush())
        return Fail(archivePath, "cannot write hash table");
    return true;
}

}  // namespace kq::demo
