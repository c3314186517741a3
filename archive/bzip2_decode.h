#pragma once
// Sectors compressed with bzip2 (method 0x10), as archives from later tools
// hold them.
#include <cstdint>
#include <optional>
#include <span>

namespace kq {

// Decompresses one complete bzip2 stream into destination (at most one
// sector, 4096 bytes). Returns the number of bytes written, or nothing when
// the stream is damaged, does not end, or would not fit.
std::optional<std::uint32_t> Bzip2Decode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace kq
