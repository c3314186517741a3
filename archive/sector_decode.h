#pragma once
// Undoing the compression of one archive sector, inside the archive's
// sector buffer.
#include <cstdint>
#include <optional>
#include <span>

namespace kq {

inline constexpr std::uint32_t SectorSize = 4096;

// Layout of an archive's sector buffer.
inline constexpr std::size_t SectorBufferSize = 0x60000;
inline constexpr std::size_t RawAreaOffset = 0x0000;
inline constexpr std::size_t DecodeAreaOffset = 0x1000;
inline constexpr std::size_t ExplodeAreaOffset = 0x2000;
inline constexpr std::size_t OffsetTableAreaOffset = 0x6000;
inline constexpr std::uint32_t MaxOffsetTableEntries = (SectorBufferSize - OffsetTableAreaOffset) / 4;

// Method bits of a sector's method byte.
enum CompressionMethod : std::uint8_t {
    MethodHuffman = 0x01,
    MethodImplode = 0x08,
    MethodAdpcmMono = 0x40,
    MethodAdpcmStereo = 0x80,
};

// Decodes the `storedLength` bytes in the raw area. With a method byte the
// first byte names the methods; without, the sector is imploded. Each step
// may produce at most one sector. Returns the decoded bytes (inside the
// buffer), or nullopt when the sector cannot be decoded: unknown methods,
// or a step that fails or overflows.
std::optional<std::span<const std::uint8_t>> DecodeSector(std::span<std::uint8_t, SectorBufferSize> buffer,
                                                          std::uint32_t storedLength, bool hasMethodByte);

}  // namespace kq
