/*
 * Collects blocks and hash entries, then lays them out as one archive in memory. Adding a file
 * stores its plain bytes and, if it is to be encrypted, its name. Encryption waits for Build
 * because a key may depend on the offset at which the data lands. The block list and the name list
 * run in parallel, and their shared index is what hash entries point at. Build works on a copy, so
 * more files can be added and the archive built again.
 */
#include "tests/support/mpq_builder.h"

#include "archive/mpq_crypt.h"

namespace kq::test {

void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLe32(const Bytes& bytes, std::size_t offset) {
    // The top byte is widened to unsigned before the shift, as shifting it into the sign bit of an
    // int would go wrong.
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Works on whole 32-bit words, so one to three bytes at the end stay plain: of 10 bytes, 8 are
// encrypted. The seed is fed with the plain word, which is why that is read before being
// overwritten.
void EncryptBytes(Bytes& bytes, std::size_t offset, std::size_t length, std::uint32_t key) {
    std::uint32_t seed2 = 0xEEEEEEEE;
    for (std::size_t i = 0; i + 4 <= length; i += 4) {
        seed2 += Crypt[1024 + (key & 0xFF)];
        std::uint32_t plain = GetLe32(bytes, offset + i);
        PutLe32(bytes, offset + i, plain ^ (key + seed2));
        key = ((~key << 21) + 0x11111111) | (key >> 11);
        seed2 = plain + seed2 * 33 + 3;
    }
}

std::uint32_t MpqBuilder::FileKey(const std::string& name, std::uint32_t offset, std::uint32_t fileSize,
                                  std::uint32_t flags) {
    // Only the part after the last backslash enters the key, so "data\a.txt" is hashed as "a.txt".
    // A backslash in first place does not count as a separator.
    auto slash = name.rfind('\\');
    std::string part = (slash == std::string::npos || slash == 0) ? name : name.substr(slash + 1);
    std::uint32_t key = HashFileName(part, HashKey);
    if ((flags & 0x20000) && (flags & 0x200)) key = (key + offset) ^ fileSize;
    return key;
}

std::uint32_t MpqBuilder::AddBlock(BuiltBlock block) {
    blocks_.push_back(std::move(block));
    // Keeps the names in step with the blocks. An empty name tells Build to store the data as
    // given.
    blockNames_.emplace_back();
    return static_cast<std::uint32_t>(blocks_.size() - 1);
}

void MpqBuilder::AddHashEntry(const std::string& name, std::uint32_t blockIndex, std::optional<std::uint32_t> slot) {
    BuiltHashEntry e{HashFileName(name, HashCheckA), HashFileName(name, HashCheckB), 0, blockIndex};
    // Masking stands in for a remainder when the table size is a power of two. The search wraps
    // from the last slot to the first and needs a free slot to end; a given slot is overwritten
    // without a search.
    std::uint32_t i = slot.value_or(HashFileName(name, HashPosition) & (hashEntries_ - 1));
    while (!slot && hash_[i]) i = (i + 1) & (hashEntries_ - 1);
    hash_[i] = e;
}

void MpqBuilder::SetHashSlot(std::uint32_t slot, BuiltHashEntry entry) { hash_[slot] = entry; }

std::uint32_t MpqBuilder::AddStored(const std::string& name, const Bytes& content, bool encrypt) {
    std::uint32_t index = AddBlock(MakeBlock(content, static_cast<std::uint32_t>(content.size()), encrypt ? 0x10000u : 0u));
    if (encrypt) blockNames_[index] = name;
    AddHashEntry(name, index);
    return index;
}

std::uint32_t MpqBuilder::AddSectored(const std::string& name, std::uint32_t fileSize,
                                      const std::vector<Bytes>& sectors, std::uint32_t flags) {
    // The table has one entry more than there are sectors, the last giving the end of the data.
    // Sectors of 100 and 50 bytes give 12, 112 and 162, counted from the block's start.
    Bytes data((sectors.size() + 1) * 4);
    std::uint32_t offset = static_cast<std::uint32_t>(data.size());
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        PutLe32(data, i * 4, offset);
        data.insert(data.end(), sectors[i].begin(), sectors[i].end());
        offset += static_cast<std::uint32_t>(sectors[i].size());
    }
    PutLe32(data, sectors.size() * 4, offset);
    std::uint32_t index = AddBlock(MakeBlock(data, fileSize, flags));
    if (flags & 0x30000) blockNames_[index] = name;
    AddHashEntry(name, index);
    return index;
}

Bytes MpqBuilder::Build() const {
    const std::size_t tableBytes = (hash_.size() + blocks_.size()) * 16;
    const std::size_t dataStart = 32 + (tablesFirst ? tableBytes : 0);
    Bytes out(dataStart);
    std::vector<std::uint32_t> offsets;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const BuiltBlock& block = blocks_[b];
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // An override changes only what the block table states. The data stays where it is, and
        // its key uses the real offset.
        offsets.push_back(block.offsetOverride.value_or(offset));
        std::size_t start = out.size();
        out.insert(out.end(), block.data.begin(), block.data.end());
        if (blockNames_[b].empty()) continue;
        std::uint32_t key = FileKey(blockNames_[b], offset, block.fileSize, block.flags);
        if (block.flags & 0x300) {
            // Offset table with key - 1, then each sector with key + i.
            std::size_t sectors = (block.fileSize - 1) / 4096 + 1;
            EncryptBytes(out, start, (sectors + 1) * 4, key - 1);
            for (std::size_t i = 0; i < sectors; ++i) {
                // Offsets come from the block's own plain copy, since the one in the output has
                // just been encrypted.
                std::uint32_t from = GetLe32(block.data, i * 4), to = GetLe32(block.data, (i + 1) * 4);
                EncryptBytes(out, start + from, to - from, key + static_cast<std::uint32_t>(i));
            }
        } else {
            for (std::size_t pos = 0, i = 0; pos < block.data.size(); pos += 4096, ++i)
                EncryptBytes(out, start + pos, std::min<std::size_t>(4096, block.data.size() - pos),
                             key + static_cast<std::uint32_t>(i));
        }
    }
    const std::size_t dataEnd = out.size();
    std::size_t at = tablesFirst ? 32 : dataEnd;
    // With the tables first, their room was already set aside before the data.
    if (!tablesFirst) out.resize(dataEnd + tableBytes);
    auto put = [&](std::uint32_t w) {
        PutLe32(out, at, w);
        at += 4;
    };
    const std::uint32_t hashOffset = static_cast<std::uint32_t>(at);
    for (const auto& e : hash_) {
        // An unused slot is written as all ones, which ends a reader's search for a name.
        BuiltHashEntry v = e.value_or(BuiltHashEntry{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
        for (std::uint32_t w : {v.checkA, v.checkB, v.locale, v.blockIndex}) put(w);
    }
    EncryptBytes(out, hashOffset, hash_.size() * 16, HashFileName("(hash table)", HashKey));
    const std::uint32_t blockOffset = static_cast<std::uint32_t>(at);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const BuiltBlock& block = blocks_[b];
        put(offsets[b]);
        put(block.storedSizeOverride.value_or(static_cast<std::uint32_t>(block.data.size())));
        put(block.fileSize);
        // The top bit marks the block as an existing file and is set whatever flags were given.
        put(block.flags | 0x80000000u);
    }
    EncryptBytes(out, blockOffset, blocks_.size() * 16, HashFileName("(block table)", HashKey));

    // The header comes last because it needs the final size and both table offsets. Its first four
    // bytes are "MPQ" and 0x1A.
    PutLe32(out, 0, 0x1A51504D);
    PutLe32(out, 4, 32);
    PutLe32(out, 8, static_cast<std::uint32_t>(out.size()));
    // A shift of 3 means sectors of 512 << 3 = 4096 bytes, the size used for the encryption above.
    PutLe32(out, 12, 3u << 16);  // version 0, sector shift 3
    PutLe32(out, 16, hashOffset);
    PutLe32(out, 20, blockOffset);
    PutLe32(out, 24, hashEntries_);
    PutLe32(out, 28, static_cast<std::uint32_t>(blocks_.size()));
    return out;
}

}  // namespace kq::test
