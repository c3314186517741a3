// Text files and binary blobs without a format of their own.
#include "tools/demo/demo_content.h"

namespace kq::demo {

Bytes TextFile(std::span<const std::string_view> lines) {
    Bytes out;
    for (std::string_view line : lines) {
        out.insert(out.end(), line.begin(), line.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

Bytes PatternBlob(std::size_t size, std::uint32_t seed) {
    Bytes out;
    out.reserve(size);
    // Runs of a counter, broken up by a small linear congruential stream, so
    // the blob has both repeats and noise.
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        const bool noise = ((state >> 16) & 7) == 0;
        out.push_back(static_cast<std::uint8_t>(noise ? state >> 24 : (i / 64 + seed) & 0xFF));
    }
    return out;
}

}  // namespace kq::demo
