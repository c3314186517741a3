#pragma once
// On-disk structures of a version-1 archive (little-endian).
#include <cstdint>

namespace kq {

inline constexpr std::uint32_t MpqSignature = 0x1A51504D;  // "MPQ\x1A"
inline constexpr std::uint32_t MpqHeaderSize = 32;

// offset size field
//   0     4   signature         must be MpqSignature
//   4     4   header size       must be 32
//   8     4   archive size      (not used)
//  12     2   format version    (not used)
//  14     2   sector size shift (not used: sectors are always 4096 bytes)
//  16     4   hash table offset
//  20     4   block table offset
//  24     4   hash table entries (a power of two)
//  28     4   block table entries
struct MpqHeader {
    std::uint32_t signature;
    std::uint32_t headerSize;
    std::uint32_t archiveSize;
    std::uint16_t formatVersion;
    std::uint16_t sectorSizeShift;
    std::uint32_t hashTableOffset;
    std::uint32_t blockTableOffset;
    std::uint32_t hashTableEntries;
    std::uint32_t blockTableEntries;
};

// 16 bytes each, the table encrypted as a whole.
struct HashEntry {
    std::uint32_t checkA;      // HashFileName type 1
    std::uint32_t checkB;      // HashFileName type 2
    std::uint32_t locale;      // not compared
    std::uint32_t blockIndex;  // or HashEntryNeverUsed, HashEntryDeleted
};
static_assert(sizeof(HashEntry) == 16);

struct BlockEntry {
    std::uint32_t offset;      // from the start of the archive file
    std::uint32_t storedSize;
    std::uint32_t fileSize;
    std::uint32_t flags;
};
static_assert(sizeof(BlockEntry) == 16);

// Block indexes with a meaning of their own: an entry never used (it ends a
// walk) and the entry of a deleted file (a walk goes on past it).
inline constexpr std::uint32_t HashEntryNeverUsed = 0xFFFFFFFF;
inline constexpr std::uint32_t HashEntryDeleted = 0xFFFFFFFE;

enum BlockFlags : std::uint32_t {
    FileImploded = 0x00000100,    // sectored; compressed sectors are imploded
    FileCompressed = 0x00000200,  // sectored; compressed sectors carry a method byte
    FileEncrypted = 0x00010000,
    FileFixKey = 0x00020000,      // encrypted; key adjusted by position and size
};

}  // namespace kq
