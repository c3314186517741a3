#pragma once
// Decoder for the archive format's IMA ADPCM sound compression (methods 0x40
// and 0x80): 16-bit little-endian samples, channels interleaved.
#include <cstdint>
#include <span>

namespace kq {

// channelCount is 1 or 2 (anything else decodes nothing). Returns the number
// of bytes written; decoding ends with the source or when destination has
// no room for another sample.
std::uint32_t AdpcmDecode(std::span<const std::uint8_t> source, int channelCount,
                          std::span<std::uint8_t> destination);

}  // namespace kq
