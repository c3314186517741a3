#pragma once
// Whether bytes are a DC6 or a DCC at all, told from their first bytes
// before anything decodes them: what both programs check before they show or
// export a file named as one.
#include <cstdint>
#include <span>

namespace kq {

// A whole 24-byte header with version 6.
bool HasDc6Header(std::span<const std::uint8_t> bytes);
// Signature byte 0x74 and version 6.
bool HasDccSignature(std::span<const std::uint8_t> bytes);

}  // namespace kq
