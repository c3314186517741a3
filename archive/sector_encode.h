#pragma once
// Compressing one file into the sectors of an archive (the inverse of
// sector_decode.h): 4096-byte sectors behind their offset table, each kept
// raw when its compression would not shrink it, and the whole file stored
// as is when no sector shrinks.
#include <cstdint>
#include <span>
#include <vector>

#include "archive/implode.h"

namespace kq {

enum class MpqCompression { Implode, Zlib, Bzip2, None };

// Scratch memory kept between files.
struct SectorEncoder {
    Imploder imploder;
    std::vector<std::uint8_t> sector;
};

struct EncodedFile {
    std::uint32_t flags = 0;  // block flags, including the file-exists bit
};

// Appends the stored form of `bytes` to `out` and answers its block flags.
// Implode sectors carry no method byte (as in the game's own archives);
// zlib and bzip2 sectors do.
EncodedFile EncodeFileData(std::span<const std::uint8_t> bytes, MpqCompression compression, SectorEncoder& encoder,
                           std::vector<std::uint8_t>& out);

inline constexpr std::uint32_t FileExists = 0x80000000;

}  // namespace kq
