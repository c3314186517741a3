#pragma once
// Undoing the compression of one archive sector, inside the archive's
// sector buffer.
#include <cstdint>
#include <span>
#include <string>

namespace kq {

inline constexpr std::uint32_t SectorSize = 4096;

// Layout of an archive's sector buffer.
inline constexpr std::size_t SectorBufferSize = 0x60000;
inline constexpr std::size_t RawAreaOffset = 0x0000;
inline constexpr std::size_t DecodeAreaOffset = 0x1000;
inline constexpr std::size_t ExplodeAreaOffset = 0x2000;
inline constexpr std::size_t OffsetTableAreaOffset = 0x6000;
inline constexpr std::uint32_t MaxOffsetTableEntries = (SectorBufferSize - OffsetTableAreaOffset) / 4;

// Method bits of a sector's method byte. The game's archives use implode,
// Huffman and ADPCM; archives written by later tools also zlib and bzip2.
enum CompressionMethod : std::uint8_t {
    MethodHuffman = 0x01,
    MethodZlib = 0x02,
    MethodImplode = 0x08,
    MethodBzip2 = 0x10,
    MethodSparse = 0x20,
    MethodAdpcmMono = 0x40,
    MethodAdpcmStereo = 0x80,
};
// Not a combination of bits: the whole byte names LZMA.
inline constexpr std::uint8_t MethodLzma = 0x12;

enum class SectorFault : std::uint8_t {
    None,
    Damaged,            // a step failed, overflowed, or no method was named
    UnsupportedMethod,  // LZMA, sparse, or bits no method has
};

struct DecodedSector {
    std::span<const std::uint8_t> bytes;  // inside the buffer; empty on a fault
    SectorFault fault = SectorFault::None;
    std::uint8_t methods = 0;             // the method byte (0x08 without one)
};

// Decodes the `storedLength` bytes in the raw area. With a method byte the
// first byte names the methods, undone in the order bzip2, implode, zlib,
// Huffman, ADPCM; without, the sector is imploded. Each step may produce at
// most one sector.
DecodedSector DecodeSector(std::span<std::uint8_t, SectorBufferSize> buffer, std::uint32_t storedLength,
                           bool hasMethodByte);

// What a method byte the decoder refuses names, for messages:
// "LZMA (method 0x12)", "sparse (method 0x22)", "unknown (method 0x04)".
std::string DescribeUnsupportedMethod(std::uint8_t methods);

}  // namespace kq
