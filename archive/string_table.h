#pragma once
// A compiled string table (.tbl), held whole with its key and string offsets
// turned into texts inside the table's own copy of the text block.
//
// File layout, little-endian:
//   0  u16  (unused)        9  u32  text offset       21        u16[n] index array
//   2  u16  index count n  13  u32  (unused)          21 + 2n   17-byte entries [m]
//   4  u32  entry count m  17  u32  file size         text off. text block, to file size
//   8  u8   (unused)
// Entry: +0 u8 used, +7 u32 key offset, +11 u32 string offset (file offsets);
// the other bytes are not read.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace kq {

struct StringTableEntry {
    std::uint8_t used = 0;
    std::uint32_t keyOffset = 0;
    std::uint32_t stringOffset = 0;
    // Inside the table's text block for a used entry; null for an unused one.
    const char* key = nullptr;
    const char* string = nullptr;
};

struct StringTable : Counted {
    static constexpr std::uint32_t HeaderSize = 21;
    static constexpr std::uint32_t EntrySize = 17;

    // Copies what it needs out of `bytes`. A file whose counts or offsets do
    // not fit its bytes gives an empty table with a fault naming `path`; a
    // text block that does not start right after the entries is a warning.
    static StringTable FromBytes(std::string_view path, std::span<const std::uint8_t> bytes);

    // No text block: the file was missing or damaged.
    bool Empty() const { return !text; }

    std::array<std::uint8_t, HeaderSize> header{};
    std::uint16_t indexCount = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t textOffset = 0;
    std::uint32_t fileSize = 0;
    std::unique_ptr<std::uint16_t[], MemFreeDeleter> indices;
    std::unique_ptr<StringTableEntry[], MemFreeDeleter> entries;
    // The file's bytes from textOffset to fileSize, plus a closing 0 so that
    // every text inside it ends within the block.
    MemBlock text;
    std::uint32_t textSize = 0;
    // What was found wrong with the file, for the caller to say.
    FaultList faults;
};

// Reads the table from `files`. A missing file gives an empty table without
// a message.
StringTable LoadStringTable(const GameFileSource& files, std::string_view gamePath);

}  // namespace kq
