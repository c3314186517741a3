#pragma once
// Putting a picture's colours on a 256-colour palette: each colour goes to
// the entry nearest to it in CIELAB (D65, squared distance), never to index 0,
// which stays the transparent index of the sprites the import makes. Found
// entries are kept in a cache keyed by colour, and a search runs over the
// entries sorted by lightness, stopping where the lightness difference alone
// is farther than the best found.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "export/import_picture.h"

namespace kq {

struct LabColor {
    float l = 0, a = 0, b = 0;
};

// sRGB 8-bit components in CIELAB.
LabColor RgbToLab(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The measure the mapping minimises.
inline float LabDistance(const LabColor& x, const LabColor& y) {
    const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

class PaletteMapper {
public:
    // `rgb`: 256 entries of red, green, blue. Entries 1..255 are chosen from.
    explicit PaletteMapper(std::span<const std::uint8_t, 768> rgb);

    // The entry nearest to the colour (the lowest index among equals).
    std::uint8_t Nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The same without the cache.
    std::uint8_t Search(const LabColor& lab) const;
    // Whether the colour is exactly the colour of an entry 1..255.
    bool IsPaletteColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    const std::array<std::uint8_t, 768>& Rgb() const { return rgb_; }

private:
    struct Candidate {
        LabColor lab;
        std::uint8_t index;
    };
    std::array<std::uint8_t, 768> rgb_{};
    std::vector<Candidate> byLightness_;  // distinct colours, lowest index of each
    std::vector<std::uint32_t> cacheKeys_;
    std::vector<std::uint8_t> cacheValues_;
};

enum class DitherMode { None, Ordered, Diffusion };

struct MappingOptions {
    DitherMode dither = DitherMode::None;
    // Pixels of exactly this colour are transparent; without it an indexed
    // picture that says nothing about transparency has index 0 transparent,
    // and a true-colour one only what its alpha (below 128) says.
    std::optional<std::array<std::uint8_t, 3>> transparentColor;
};

// Whether the picture is indexed with exactly these colours (every entry it
// has equal to the target's), so its indexes stay as they are.
bool HasPalette(const ImportPicture& picture, std::span<const std::uint8_t, 768> rgb);

// The picture's pixels as indexes of the mapper's palette, top row first,
// 0 where transparent. Dithering moves only opaque pixels whose colour is not
// a palette colour; transparent and exact pixels neither take nor pass on
// any error.
std::vector<std::uint8_t> MapToPalette(const ImportPicture& picture, PaletteMapper& mapper,
                                       const MappingOptions& options);

}  // namespace kq
