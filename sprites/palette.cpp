/*
 * Builds a palette from raw 4-byte entries and answers colour lookups on it. The constructor fills
 * the entries and derives the device context's colour list from them; nothing changes either
 * afterwards, so the two stay in step.
 */
#include "sprites/palette.h"

#include <algorithm>

namespace kq {

Palette::Palette(std::span<const std::uint8_t> entries, int count) {
    // Bytes left over after the last whole entry are ignored.
    const auto held = static_cast<long long>(entries.size() / PaletteEntryBytes);
    // A negative count uses no entries, and a count above the supplied data cannot read past its
    // end.
    const long long used = std::clamp<long long>(count, 0, std::min<long long>(held, PaletteSize));
    for (long long i = 0; i < used; ++i) {
        const std::uint8_t* entry = entries.data() + i * PaletteEntryBytes;
        // The fourth byte of the source is dropped and flags are set to 0.
        entries_[static_cast<std::size_t>(i)] = Entry{entry[2], entry[1], entry[0], 0};
    }
    for (int i = 0; i < PaletteSize; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        handle_.colors[static_cast<std::size_t>(i)] =
            (static_cast<std::uint32_t>(e.red) << 16) | (static_cast<std::uint32_t>(e.green) << 8) | e.blue;
    }
}

std::uint32_t Palette::GetEntryPixel(int index) const {
    if (index < 0 || index >= PaletteSize) return 0;
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    return (static_cast<std::uint32_t>(e.flags) << 24) | (static_cast<std::uint32_t>(e.red) << 16) |
           (static_cast<std::uint32_t>(e.green) << 8) | e.blue;
}

int Palette::GetNearestIndex(std::uint32_t colorRef) const {
    return NearestColorIndex(handle_.colors, ColorRefToPixel(colorRef));
}

}  // namespace kq
