#pragma once
// Decoder for the archive format's adaptive Huffman coding (method 0x01).
#include <cstdint>
#include <span>

namespace kq {

// Decodes source into destination and returns the number of bytes written.
// Decoding ends at the stream's end symbol, when destination is full, when
// the source runs out, or at damage (a table type above 8, a new byte that is
// already in the tree); what was decoded until then stays written.
std::uint32_t HuffmanDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace kq
