#pragma once
// On-disk structures of a DC6 sprite file (all fields 32-bit little-endian).
//
// A file is the header, a table of frame offsets (nDirections x nBlocks
// entries, entry n = direction x nBlocks + frame), and per frame a header
// followed at once by its coded rows.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/byte_reader.h"

namespace kq {

inline constexpr std::uint32_t Dc6HeaderSize = 24;
inline constexpr std::uint32_t Dc6FrameHeaderSize = 32;

// Values of the header fields in the files we write.
inline constexpr std::int32_t Dc6Version = 6;
inline constexpr std::uint32_t Dc6Flags = 1;
inline constexpr std::uint32_t Dc6Encoding = 0;
inline constexpr std::uint32_t Dc6PadBytes = 0xEEEEEEEE;

// offset size field
//   0     4   Version        int
//   4     4   Flags          uint
//   8     4   Encoding       uint
//  12     4   Pad bytes      uint
//  16     4   nDirections    int
//  20     4   nBlocks        int, frames per direction
struct Dc6Header {
    std::int32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t encoding = 0;
    std::uint32_t padBytes = 0;
    std::int32_t nDirections = 0;
    std::int32_t nBlocks = 0;
};
static_assert(sizeof(Dc6Header) == Dc6HeaderSize);

// offset size field
//   0     4   Flipped ?      int, shown only
//   4     4   width          int, pixels per row
//   8     4   height         int, rows
//  12     4   Left           int, x offset of the frame
//  16     4   Top            int, y offset of the frame
//  20     4   ignored        shown only
//  24     4   ignored        shown in hex: file offset just past this frame's rows
//  28     4   len (ignored)  length field, not used when reading
struct Dc6FrameHeader {
    std::int32_t flipped = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t unused = 0;
    std::uint32_t nextFrame = 0;
    std::uint32_t length = 0;
};
static_assert(sizeof(Dc6FrameHeader) == Dc6FrameHeaderSize);

// Codes of the coded rows; the rows run bottom row first, each left to right.
inline constexpr std::uint8_t Dc6EndOfFrame = 0x00;  // never written
inline constexpr std::uint8_t Dc6EndOfRow = 0x80;
inline constexpr std::uint8_t Dc6MaxRun = 0x7F;      // longest literal run, longest skip - 0x80

// The header at the start of `bytes`, or nothing when they are too few.
inline std::optional<Dc6Header> ReadDc6Header(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    Dc6Header h;
    h.version = in.I32();
    h.flags = in.U32();
    h.encoding = in.U32();
    h.padBytes = in.U32();
    h.nDirections = in.I32();
    h.nBlocks = in.I32();
    if (!in.Ok()) return std::nullopt;
    return h;
}

inline std::optional<Dc6FrameHeader> ReadDc6FrameHeader(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    Dc6FrameHeader h;
    h.flipped = in.I32();
    h.width = in.I32();
    h.height = in.I32();
    h.left = in.I32();
    h.top = in.I32();
    h.unused = in.U32();
    h.nextFrame = in.U32();
    h.length = in.U32();
    if (!in.Ok()) return std::nullopt;
    return h;
}

}  // namespace kq
