/*
 * Turns a picture into palette indexes by way of CIELAB. MapToPalette asks a Pixels view whether a
 * pixel is opaque and what colour it has, then asks the PaletteMapper for an entry; transparent
 * pixels keep the 0 the output starts with. The mapper sorts its candidates once, in the
 * constructor, and Nearest tries its cache before it falls back on Search. A picture that already
 * has the target palette keeps its indexes, apart from opaque pixels of index 0. Other pictures
 * take the plain nearest entry, ordered dithering by pixel position, or error diffusion, which
 * depends on the order of the pixels.
 */
#include "export/palette_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kq {

namespace {

// The sRGB decoding curve for the 256 component values, so that the power function runs once per
// value and not three times per colour.
struct LinearTable {
    std::array<float, 256> value{};
    LinearTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            value[static_cast<std::size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

const LinearTable& Linear() {
    static const LinearTable table;
    return table;
}

// The cube root of CIELAB, replaced near zero by a straight line, where the root would be too
// steep.
float LabF(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; }

constexpr std::size_t CacheSize = std::size_t{1} << 16;
// Colours fill only 24 bits, so this key can't equal one and marks a slot as empty.
constexpr std::uint32_t NoKey = 0xFFFFFFFFu;

// Multiplicative hash: the product wraps at 32 bits and its top 16 are kept. The shift belongs to
// CacheSize; changing one without the other gives slots outside the cache or leaves part of it
// unused.
std::size_t CacheSlot(std::uint32_t color) { return (color * 2654435761u) >> 16; }

// An 8 x 8 threshold matrix, values 0..63.
constexpr std::uint8_t Bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

// Rounds before it clamps, since the mirrored colours of ordered dithering run from -255 to 510
// and would wrap in a byte.
std::uint8_t Clamp8(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// Linear RGB goes to XYZ, with x and z divided by the D65 white (y's is 1), so white comes out
// near l = 100, a = b = 0.
LabColor RgbToLab(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const LinearTable& lin = Linear();
    const float r = lin.value[red], g = lin.value[green], b = lin.value[blue];
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    const float fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

PaletteMapper::PaletteMapper(std::span<const std::uint8_t, 768> rgb)
    : cacheKeys_(CacheSize, NoKey), cacheValues_(CacheSize, 0) {
    std::copy(rgb.begin(), rgb.end(), rgb_.begin());
    // A colour is kept at its lowest index only. Both loops start at 1, so an entry that shares
    // its colour with index 0 is still a candidate.
    for (int i = 1; i < 256; ++i) {
        const std::uint8_t* c = rgb_.data() + 3 * i;
        bool seen = false;
        for (int j = 1; j < i && !seen; ++j) seen = std::memcmp(c, rgb_.data() + 3 * j, 3) == 0;
        if (!seen) byLightness_.push_back({RgbToLab(c[0], c[1], c[2]), static_cast<std::uint8_t>(i)});
    }
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [](const Candidate& x, const Candidate& y) { return x.lab.l < y.lab.l; });
}

std::uint8_t PaletteMapper::Search(const LabColor& lab) const {
    // The first entry at least as light as the colour; the two walks below start on either side of
    // it.
    const auto start = std::lower_bound(byLightness_.begin(), byLightness_.end(), lab.l,
                                        [](const Candidate& c, float l) { return c.lab.l < l; });
    float best = INFINITY;
    int bestIndex = 256;
    auto consider = [&](const Candidate& c) {
        const float d = LabDistance(c.lab, lab);
        // The walks don't meet entries in index order, so a tie has to be settled here for the
        // lowest index.
        if (d < best || (d == best && c.index < bestIndex)) {
            best = d;
            bestIndex = c.index;
        }
    };
    // Upwards and downwards from the lightness of the colour; a side ends
    // where the lightness difference alone exceeds the best distance.
    for (auto it = start; it != byLightness_.end(); ++it) {
        const float dl = it->lab.l - lab.l;
        // Strictly greater, so an entry that could still tie is looked at: with a best squared
        // distance of 9, a lightness difference of 3 goes on and 3.1 ends this side.
        if (dl * dl > best) break;
        consider(*it);
    }
    for (auto it = start; it != byLightness_.begin();) {
        --it;
        const float dl = lab.l - it->lab.l;
        if (dl * dl > best) break;
        consider(*it);
    }
    // 256 means that no candidate was taken; entry 1 then stands in, because 0 would make the
    // pixel transparent.
    return static_cast<std::uint8_t>(bestIndex > 255 ? 1 : bestIndex);
}

// Each colour has one slot, and a colliding colour simply overwrites it, which costs a new search
// but never a wrong answer, as the full colour is compared. The palette doesn't change after
// construction, so entries don't go stale. The call writes to the cache, so threads can't share a
// mapper without a lock.
std::uint8_t PaletteMapper::Nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint32_t color = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
    const std::size_t slot = CacheSlot(color);
    if (cacheKeys_[slot] == color) return cacheValues_[slot];
    const std::uint8_t index = Search(RgbToLab(red, green, blue));
    cacheKeys_[slot] = color;
    cacheValues_[slot] = index;
    return index;
}

// An exact entry is at distance 0, so comparing the nearest entry's bytes is enough. A colour
// found only at index 0 gives false.
bool PaletteMapper::IsPaletteColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint8_t* c = rgb_.data() + 3 * Nearest(red, green, blue);
    return c[0] == red && c[1] == green && c[2] == blue;
}

// Compares only the entries the picture has: 16 colours equal to the target's first 16 are enough.
// The order counts too, since the indexes are to be reused.
bool HasPalette(const ImportPicture& picture, std::span<const std::uint8_t, 768> rgb) {
    return picture.indexed && picture.colorCount > 0 &&
           std::equal(picture.rgb.begin(), picture.rgb.begin() + 3 * picture.colorCount, rgb.begin());
}

namespace {

// Per pixel: opaque or not, and its colour.
struct Pixels {
    const ImportPicture& picture;
    const MappingOptions& options;

    const std::uint8_t* Color(std::size_t i) const {
        return picture.indexed ? picture.rgb.data() + 3 * picture.indices[i] : picture.rgba.data() + 4 * i;
    }
    bool Opaque(std::size_t i) const {
        const std::uint8_t* c = Color(i);
        // The key colour is tested first and wins over the mask and the alpha.
        if (options.transparentColor) {
            const auto& t = *options.transparentColor;
            if (c[0] == t[0] && c[1] == t[1] && c[2] == t[2]) return false;
        }
        if (picture.indexed) {
            if (!picture.opaque.empty()) return picture.opaque[i] != 0;
            // Once a key colour is given, index 0 loses its special meaning and counts as opaque
            // unless it has that colour.
            return options.transparentColor || picture.indices[i] != 0;
        }
        return picture.rgba[4 * i + 3] >= 128;
    }
};

}  // namespace

std::vector<std::uint8_t> MapToPalette(const ImportPicture& picture, PaletteMapper& mapper,
                                       const MappingOptions& options) {
    const std::size_t count = picture.PixelCount();
    std::vector<std::uint8_t> out(count, 0);
    const Pixels pixels{picture, options};
    const int width = picture.width;

    if (HasPalette(picture, mapper.Rgb())) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!pixels.Opaque(i)) continue;
            const std::uint8_t index = picture.indices[i];
            const std::uint8_t* c = picture.rgb.data() + 3 * index;
            // An opaque pixel of index 0 can't keep it, as 0 means transparent in the result; it
            // moves to the nearest entry from 1 on.
            out[i] = index != 0 ? index : mapper.Nearest(c[0], c[1], c[2]);
        }
        return out;
    }

    // A width of 0 ends here too, because ordered dithering divides by the width.
    if (options.dither == DitherMode::None || width == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!pixels.Opaque(i)) continue;
            const std::uint8_t* c = pixels.Color(i);
            out[i] = mapper.Nearest(c[0], c[1], c[2]);
        }
        return out;
    }

    if (options.dither == DitherMode::Ordered) {
        // Between the nearest entry and the nearest one on the colour's far
        // side: the threshold matrix picks the far one as often as the colour
        // lies toward it, so an area's mean comes out right.
        for (std::size_t i = 0; i < count; ++i) {
            if (!pixels.Opaque(i)) continue;
            const std::uint8_t* c = pixels.Color(i);
            const std::uint8_t nearest = mapper.Nearest(c[0], c[1], c[2]);
            const std::uint8_t* n = mapper.Rgb().data() + 3 * nearest;
            out[i] = nearest;
            if (n[0] == c[0] && n[1] == c[1] && n[2] == c[2]) continue;
            // The colour is mirrored about itself, away from the nearest entry. For a grey of 100
            // between entries 90 and 120, the nearest is 90, the mirror is 110, and that finds
            // 120.
            const std::uint8_t far = mapper.Nearest(Clamp8(2.0f * c[0] - n[0]), Clamp8(2.0f * c[1] - n[1]),
                                                    Clamp8(2.0f * c[2] - n[2]));
            const std::uint8_t* f = mapper.Rgb().data() + 3 * far;
            float along = 0, length = 0;
            for (int ch = 0; ch < 3; ++ch) {
                // Projects the colour onto the line from the near entry to the far one. In the
                // grey example along is 3 * 10 * 30 = 900 and length 3 * 30 * 30 = 2700, a share
                // of one third.
                along += static_cast<float>(c[ch] - n[ch]) * static_cast<float>(f[ch] - n[ch]);
                length += static_cast<float>(f[ch] - n[ch]) * static_cast<float>(f[ch] - n[ch]);
            }
            // With no other entry on the far side there is nothing to mix, and the division would
            // be 0 by 0.
            if (far == nearest || length == 0) continue;
            const float share = std::clamp(along / length, 0.0f, 1.0f);
            const std::size_t x = i % static_cast<std::size_t>(width), y = i / static_cast<std::size_t>(width);
            // The half step keeps thresholds strictly between 0 and 1, so a share of 0 never takes
            // the far entry and 1 always does. One third takes it for matrix values 0 to 20, 21
            // cells of 64, for a mean of about 99.8.
            if ((Bayer[y % 8][x % 8] + 0.5f) / 64.0f < share) out[i] = far;
        }
        return out;
    }

    // Floyd and Steinberg's weights, rows in alternating directions.
    const std::size_t w = static_cast<std::size_t>(width);
    // One spare cell at either end lets edge pixels pass error outwards without a test; pixel x
    // sits at cell x + 1. At x = 0 going left, x + ahead is -1, which wraps as an unsigned value
    // and comes back to cell 0 with the + 1.
    std::vector<float> current((w + 2) * 3, 0.0f), next((w + 2) * 3, 0.0f);
    for (int y = 0; y < picture.height; ++y) {
        // After the swap this buffer still holds the errors of the row just finished, which must
        // not be used again.
        std::fill(next.begin(), next.end(), 0.0f);
        const bool leftward = y % 2 == 1;
        for (int k = 0; k < width; ++k) {
            const int x = leftward ? width - 1 - k : k;
            const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            float* e = current.data() + 3 * (static_cast<std::size_t>(x) + 1);
            // Skipping here drops the error that has arrived, so it doesn't leak across a
            // transparent gap.
            if (!pixels.Opaque(i)) continue;
            const std::uint8_t* c = pixels.Color(i);
            if (mapper.IsPaletteColor(c[0], c[1], c[2])) {
                out[i] = mapper.Nearest(c[0], c[1], c[2]);
                continue;
            }
            float want[3];
            std::uint8_t asked[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Clamping keeps error from piling up where the palette can't reach the colour.
                want[ch] = std::clamp(c[ch] + e[ch], 0.0f, 255.0f);
                asked[ch] = Clamp8(want[ch]);
            }
            const std::uint8_t index = mapper.Nearest(asked[0], asked[1], asked[2]);
            out[i] = index;
            const std::uint8_t* got = mapper.Rgb().data() + 3 * index;
            const int ahead = leftward ? -1 : 1;
            for (int ch = 0; ch < 3; ++ch) {
                // Measured from the unrounded value, so the rounding done for the lookup is
                // carried on as well.
                const float error = want[ch] - got[ch];
                // The shares add up to 16/16: an error of 16 gives 7 to the pixel ahead, and 3, 5
                // and 1 to the row below, behind, under and ahead. "Ahead" follows the row's
                // direction, so the error goes to a pixel not yet visited.
                current[3 * (static_cast<std::size_t>(x + ahead) + 1) + ch] += error * 7.0f / 16.0f;
                next[3 * (static_cast<std::size_t>(x - ahead) + 1) + ch] += error * 3.0f / 16.0f;
                next[3 * (static_cast<std::size_t>(x) + 1) + ch] += error * 5.0f / 16.0f;
                next[3 * (static_cast<std::size_t>(x + ahead) + 1) + ch] += error * 1.0f / 16.0f;
            }
        }
        std::swap(current, next);
    }
    return out;
}

}  // namespace kq
