#pragma once
// The smallest DC6 files the command-line tests need, built byte by byte.
#include <cstdint>
#include <string_view>
#include <vector>

namespace kq::test {

inline void PutLe32(std::vector<std::uint8_t>& b, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One direction of `frames` frames of 2 x 1 pixels, each coded in 4 bytes;
// the last frame claims `lastHeight` rows (more than 1 makes it end early).
inline std::vector<std::uint8_t> TinyDc6(std::uint32_t frames, std::uint32_t lastHeight = 1) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t v : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, frames}) PutLe32(b, v);
    for (std::uint32_t i = 0; i < frames; ++i) PutLe32(b, 24 + 4 * frames + i * 36);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint32_t height = i + 1 == frames ? lastHeight : 1;
        for (std::uint32_t v : {0u, 2u, height, 0u, 0u, 0u, 0u, 4u}) PutLe32(b, v);
        b.insert(b.end(), {0x02, 0x11, 0x22, 0x80});
    }
    return b;
}

inline std::vector<std::uint8_t> TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace kq::test
