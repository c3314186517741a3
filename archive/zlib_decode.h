#pragma once
// Sectors compressed with zlib (method 0x02), as archives from later tools
// hold them.
#include <cstdint>
#include <optional>
#include <span>

namespace kq {

// Inflates one complete zlib stream into destination. Returns the number of
// bytes written, or nothing when the stream is damaged, does not end, or
// would not fit.
std::optional<std::uint32_t> ZlibDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace kq
