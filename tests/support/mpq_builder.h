#pragma once
// Builds version-1 archives byte by byte, for the cases an ordinary archive
// writer will not make: odd table sizes, colliding or broken hash entries,
// hand-laid sectors, damaged offsets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::test {

using Bytes = std::vector<std::uint8_t>;

struct BuiltHashEntry {
    std::uint32_t checkA, checkB, locale, blockIndex;
};

struct BuiltBlock {
    Bytes data;  // exactly as stored in the archive (encrypted by Build when asked)
    std::uint32_t fileSize = 0;
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> storedSizeOverride;
    std::optional<std::uint32_t> offsetOverride;
};

inline BuiltBlock MakeBlock(Bytes data, std::uint32_t fileSize, std::uint32_t flags) {
    BuiltBlock b;
    b.data = std::move(data);
    b.fileSize = fileSize;
    b.flags = flags;
    return b;
}

class MpqBuilder {
public:
    explicit MpqBuilder(std::uint32_t hashEntries = 16) : hashEntries_(hashEntries) {}

    // A file stored as is; with encrypt, its 4096-byte chunks are encrypted
    // with the name's key.
    std::uint32_t AddStored(const std::string& name, const Bytes& content, bool encrypt = false);
    // A sectored file whose sectors are given as stored (with their method
    // byte when flags hold 0x200). The offset table is built from them and
    // sector i is encrypted with key + i when the flags say so.
    std::uint32_t AddSectored(const std::string& name, std::uint32_t fileSize, const std::vector<Bytes>& sectors,
                              std::uint32_t flags);
    // A block with no hash entry; returns its index.
    std::uint32_t AddBlock(BuiltBlock block);
    // A hash entry for `name` pointing at `blockIndex`, placed at the name's
    // position or the next free one (or at `slot` when given).
    void AddHashEntry(const std::string& name, std::uint32_t blockIndex, std::optional<std::uint32_t> slot = {});
    // Overwrites a whole hash slot.
    void SetHashSlot(std::uint32_t slot, BuiltHashEntry entry);

    BuiltBlock& Block(std::uint32_t index) { return blocks_[index]; }
    std::uint32_t HashEntries() const { return hashEntries_; }

    // Layout: header, file data, hash table, block table; or with
    // tablesFirst the tables right after the header.
    Bytes Build() const;
    bool tablesFirst = false;

    // The key a file of this name and block would be encrypted with.
    static std::uint32_t FileKey(const std::string& name, std::uint32_t offset, std::uint32_t fileSize,
                                 std::uint32_t flags);

private:
    std::uint32_t hashEntries_;
    std::vector<std::optional<BuiltHashEntry>> hash_ = std::vector<std::optional<BuiltHashEntry>>(hashEntries_);
    std::vector<BuiltBlock> blocks_;
    std::vector<std::string> blockNames_;  // names for the blocks that get encrypted at Build
};

// The inverse of the archive cipher, for building encrypted fixtures.
void EncryptBytes(Bytes& bytes, std::size_t offset, std::size_t length, std::uint32_t key);

void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t GetLe32(const Bytes& bytes, std::size_t offset);

}  // namespace kq::test
