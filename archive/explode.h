#pragma once
// Decompressor for PKWARE DCL imploded data (the MPQ "implode" sectors).
// Compressed bytes are pulled through a read callback and the decompressed
// bytes pushed through a write callback in blocks of 4096.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kq {

// The caller's scratch memory for one Explode call; Explode keeps all of its
// state there and nowhere else.
inline constexpr std::size_t ExplodeWorkAreaSize = 16384;

// Places up to `size` bytes into buffer and returns the count; 0 = no more input.
using ExplodeReadFn = std::uint32_t (*)(std::uint8_t* buffer, std::uint32_t size, void* userData);
// Takes `size` decompressed bytes: 4096 for each full block, then the rest
// (possibly 0) once at the end.
using ExplodeWriteFn = void (*)(const std::uint8_t* buffer, std::uint32_t size, void* userData);

enum ExplodeResult : std::uint32_t {
  ExplodeOk = 0,                 // end code reached, all output written
  ExplodeBadDictionarySize = 1,  // dictionary size byte not 4, 5 or 6; nothing written
  ExplodeBadLiteralMode = 2,     // literal mode byte above 1; nothing written
  ExplodeBadData = 3,            // first read gave exactly 4 bytes or too few for the header; nothing written
  ExplodeInputEnded = 4,         // input ran out inside an element; what was decoded is written
};

std::uint32_t Explode(ExplodeReadFn read, ExplodeWriteFn write, void* userData,
                      std::span<std::uint8_t, ExplodeWorkAreaSize> workArea);

}  // namespace kq
