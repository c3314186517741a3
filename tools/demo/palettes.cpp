// Act palettes, the PL2 with its colour maps and blend tables, and the
// colour-map and shift files, all computed from the palettes.
#include <algorithm>
#include <cstddef>
#include <set>

#include "tools/demo/demo_content.h"

namespace kq::demo {
namespace {

// Hue runs from 0 to 1535: six sectors of 256 steps.
constexpr int kHueSteps = 1536;

Rgb HsvToRgb(int hue, int saturation, int value) {
    hue = ((hue % kHueSteps) + kHueSteps) % kHueSteps;
    const int sector = hue / 256;
    const int f = hue % 256;
    const int p = value * (255 - saturation) / 255;
    const int q = value * (255 - saturation * f / 255) / 255;
    const int t = value * (255 - saturation * (255 - f) / 255) / 255;
    auto rgb = [](int r, int g, int b) {
        return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    };
    switch (sector) {
    case 0: return rgb(value, t, p);
    case 1: return rgb(q, value, p);
    case 2: return rgb(p, value, t);
    case 3: return rgb(p, q, value);
    case 4: return rgb(t, p, value);
    default: return rgb(value, p, q);
    }
}

int Luminance(Rgb c) { return (77 * c.r + 150 * c.g + 29 * c.b) >> 8; }

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

std::uint32_t Packed(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// Nearest palette index (squared RGB distance, lowest index on ties) among
// indices 1..255: index 0 is the transparent colour of sprites, so no map
// sends a visible colour there. Answers are cached per cell of a 64-step
// colour cube and computed for the cell's centre, which keeps a PL2's
// half-million look-ups fast and independent of their order.
class NearestIndex {
public:
    explicit NearestIndex(const PaletteColors& colors) : colors_(colors), cache_(std::size_t{1} << 18, -1) {}

    std::uint8_t operator()(Rgb c) {
        const std::size_t cell = (std::size_t{c.r} >> 2 << 12) | (std::size_t{c.g} >> 2 << 6) | (std::size_t{c.b} >> 2);
        if (cache_[cell] < 0) cache_[cell] = Search((c.r & ~3) + 2, (c.g & ~3) + 2, (c.b & ~3) + 2);
        return static_cast<std::uint8_t>(cache_[cell]);
    }

private:
    int Search(int r, int g, int b) const {
        int best = 1;
        int bestDistance = 1 << 30;
        for (int i = 1; i < 256; ++i) {
            const int dr = colors_[i].r - r, dg = colors_[i].g - g, db = colors_[i].b - b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }

    const PaletteColors& colors_;
    std::vector<int> cache_;
};

// Appends one 256-byte map: byte i is the index nearest to change(colour i).
// Index 0 stays 0, and a colour the change leaves alone keeps its index, so
// the full-light map is exactly the identity.
template <typename Change>
void AppendMap(Bytes& out, const PaletteColors& colors, NearestIndex& nearest, Change change) {
    out.push_back(0);
    for (int i = 1; i < 256; ++i) {
        const Rgb changed = change(colors[i]);
        out.push_back(changed == colors[i] ? static_cast<std::uint8_t>(i) : nearest(changed));
    }
}

// Appends a 256 x 256 blend table: byte 256 d + s is the index drawn where
// index s is drawn over index d. A transparent source leaves d.
template <typename Blend>
void AppendTable(Bytes& out, const PaletteColors& colors, NearestIndex& nearest, Blend blend) {
    for (int d = 0; d < 256; ++d) {
        for (int s = 0; s < 256; ++s) {
            if (s == 0) {
                out.push_back(static_cast<std::uint8_t>(d));
                continue;
            }
            const Rgb mixed = blend(colors[s], colors[d]);
            if (mixed == colors[s]) out.push_back(static_cast<std::uint8_t>(s));
            else if (mixed == colors[d]) out.push_back(static_cast<std::uint8_t>(d));
            else out.push_back(nearest(mixed));
        }
    }
}

Rgb PerChannel(Rgb a, Rgb b, int (*op)(int, int)) {
    return {Clamp(op(a.r, b.r)), Clamp(op(a.g, b.g)), Clamp(op(a.b, b.b))};
}

// Half the colour, half its brightness in the given hue.
Rgb Tint(Rgb c, int hue, int saturation) {
    const Rgb tone = HsvToRgb(hue, saturation, Luminance(c));
    return {Clamp((c.r + tone.r) / 2), Clamp((c.g + tone.g) / 2), Clamp((c.b + tone.b) / 2)};
}

// PL2 layout (a map is 256 bytes, a table 256 x 256 bytes):
//   offset  size       content
//   0       1024       base palette: red, green, blue, 0
//   1024    32 maps    light levels, darkest first; map 31 is full light
//   9216    16 maps    inventory colour variations
//   13312   1 map      selected unit
//   13568   3 tables   alpha blends: 25, 50, 75 per cent source
//   210176  1 table    additive blend
//   275712  1 table    multiplicative blend
//   341248  111 maps   hue variations
//   369664  3 maps     red, green and blue tones
//   370432  14 maps    unknown use
//   374016  1 table    brightest-channel blend
//   439552  1 map      darkened
//   439808  39 bytes   13 text colours: red, green, blue
//   439847  13 maps    text colour maps
//   443175             end: 1727 whole maps and the 39 bytes
constexpr std::size_t kMap = 256;
constexpr std::size_t kTable = 256 * kMap;
constexpr std::size_t kBasePalette = 1024;
constexpr int kLightLevels = 32;
constexpr int kInventoryVariations = 16;
constexpr int kAlphaLevels = 3;  // 25, 50 and 75 per cent of the source
constexpr int kHueVariations = 111;
constexpr int kUnknownMaps = 14;
constexpr int kTextColorCount = 13;

constexpr std::size_t kBlendBase = kBasePalette + (kLightLevels + kInventoryVariations + 1) * kMap;
constexpr std::size_t kHueBase = kBlendBase + (kAlphaLevels + 2) * kTable;
constexpr std::size_t kMaxBlendBase = kHueBase + (kHueVariations + 3 + kUnknownMaps) * kMap;
constexpr std::size_t kTextColorsBase = kMaxBlendBase + kTable + kMap;
constexpr std::size_t kTextMapsBase = kTextColorsBase + 3 * kTextColorCount;
constexpr std::size_t kPl2Size = kTextMapsBase + kTextColorCount * kMap;

// The offsets the program relies on: the level map 31, the blend tables of
// the draw effects 0 to 6, the text maps, and the size of the game's file.
static_assert(kBasePalette + 31 * kMap == 8960);
static_assert(kBlendBase == 13568);
static_assert(kHueBase == kBlendBase + 327680);
static_assert(kMaxBlendBase == kBlendBase + 360448);
static_assert(kTextMapsBase == kBasePalette + 0x6B227);
static_assert(kPl2Size == kBasePalette + 1727 * kMap + 39);

constexpr Rgb kTextColors[kTextColorCount] = {
    {255, 255, 255}, {250, 80, 70},  {30, 245, 30},   {100, 110, 250}, {200, 175, 115},
    {110, 110, 110}, {10, 10, 10},   {205, 190, 130}, {250, 165, 10},  {255, 250, 110},
    {20, 130, 20},   {170, 20, 250}, {40, 200, 60},
};

struct ActLook {
    int hue;         // centre of the act's hues
    int hueSpread;   // how much of the colour wheel its ramps cover
    int saturation;  // of the most saturated ramps
};

constexpr ActLook kActLooks[5] = {
    {0, kHueSteps * 14 / 15, 170},  // act 1: the whole wheel, earthy
    {160, 560, 125},                // act 2: sand and ochre
    {520, 700, 205},                // act 3: greens
    {1460, 480, 235},               // act 4: reds
    {900, 820, 95},                 // act 5: pale blues
};

// The loading screen: the whole wheel, brighter and more saturated than act 1.
constexpr ActLook kLoadingLook = {128, kHueSteps * 14 / 15, 215};

// A grey ramp (index 0 black) and fifteen hue ramps of sixteen shades; all
// 256 colours are distinct.
PaletteColors PaletteOfLook(const ActLook& look) {
    PaletteColors colors{};
    std::set<std::uint32_t> used;
    for (int ramp = 0; ramp < 16; ++ramp) {
        for (int shade = 0; shade < 16; ++shade) {
            Rgb c;
            if (ramp == 0) {
                const auto grey = static_cast<std::uint8_t>(shade * 17);
                c = {grey, grey, grey};
            } else {
                const int hue = look.hue - look.hueSpread / 2 + (ramp - 1) * look.hueSpread / 14;
                const int saturation = look.saturation - (ramp % 3) * 30;
                c = HsvToRgb(hue, saturation, 20 + shade * 235 / 15);
            }
            // Distinct colours keep every nearest-index look-up unambiguous.
            while (!used.insert(Packed(c)).second) c.b = static_cast<std::uint8_t>(c.b + 1);
            colors[ramp * 16 + shade] = c;
        }
    }
    return colors;
}

}  // namespace

PaletteColors MakeActPalette(int act) { return PaletteOfLook(kActLooks[std::clamp(act, 1, 5) - 1]); }

PaletteColors MakeLoadingPalette() { return PaletteOfLook(kLoadingLook); }

Bytes EncodePalDat(const PaletteColors& colors) {
    Bytes out;
    out.reserve(256 * 3);
    for (const Rgb& c : colors) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
    }
    return out;
}

Bytes MakePl2(const PaletteColors& colors) {
    NearestIndex nearest(colors);
    Bytes out;
    out.reserve(kPl2Size);
    for (const Rgb& c : colors) out.insert(out.end(), {c.r, c.g, c.b, 0});

    for (int level = 0; level < kLightLevels; ++level) {
        AppendMap(out, colors, nearest, [&](Rgb c) {
            const int light = level + 1;
            return Rgb{Clamp(c.r * light / 32), Clamp(c.g * light / 32), Clamp(c.b * light / 32)};
        });
    }
    for (int k = 0; k < kInventoryVariations; ++k) {
        AppendMap(out, colors, nearest, [&](Rgb c) { return Tint(c, k * kHueSteps / kInventoryVariations, 160); });
    }
    // Selected unit: everything a third of the way to white.
    AppendMap(out, colors, nearest, [](Rgb c) {
        return Rgb{Clamp(c.r + (255 - c.r) / 3), Clamp(c.g + (255 - c.g) / 3), Clamp(c.b + (255 - c.b) / 3)};
    });

    for (int quarter = 1; quarter <= kAlphaLevels; ++quarter) {
        AppendTable(out, colors, nearest, [&](Rgb s, Rgb d) {
            return Rgb{Clamp((quarter * s.r + (4 - quarter) * d.r) / 4), Clamp((quarter * s.g + (4 - quarter) * d.g) / 4),
                       Clamp((quarter * s.b + (4 - quarter) * d.b) / 4)};
        });
    }
    AppendTable(out, colors, nearest, [](Rgb s, Rgb d) { return PerChannel(s, d, [](int a, int b) { return a + b; }); });
    AppendTable(out, colors, nearest,
                [](Rgb s, Rgb d) { return PerChannel(s, d, [](int a, int b) { return a * b / 255; }); });

    for (int k = 0; k < kHueVariations; ++k) {
        AppendMap(out, colors, nearest, [&](Rgb c) { return HsvToRgb(k * kHueSteps / kHueVariations, 200, Luminance(c)); });
    }
    AppendMap(out, colors, nearest, [](Rgb c) { return Rgb{Clamp(Luminance(c)), 0, 0}; });
    AppendMap(out, colors, nearest, [](Rgb c) { return Rgb{0, Clamp(Luminance(c)), 0}; });
    AppendMap(out, colors, nearest, [](Rgb c) { return Rgb{0, 0, Clamp(Luminance(c))}; });
    // The game's file has fourteen maps of no known use here; ours fade the
    // colours towards grey step by step.
    for (int k = 0; k < kUnknownMaps; ++k) {
        AppendMap(out, colors, nearest, [&](Rgb c) {
            const int grey = Luminance(c);
            auto fade = [&](int v) { return Clamp(v + (grey - v) * (k + 1) / kUnknownMaps); };
            return Rgb{fade(c.r), fade(c.g), fade(c.b)};
        });
    }
    AppendTable(out, colors, nearest,
                [](Rgb s, Rgb d) { return PerChannel(s, d, [](int a, int b) { return std::max(a, b); }); });
    AppendMap(out, colors, nearest, [](Rgb c) { return Rgb{Clamp(c.r / 2), Clamp(c.g / 2), Clamp(c.b / 2)}; });

    for (const Rgb& t : kTextColors) out.insert(out.end(), {t.r, t.g, t.b});
    for (const Rgb& t : kTextColors) {
        AppendMap(out, colors, nearest, [&](Rgb c) {
            const int light = Luminance(c);
            return Rgb{Clamp(t.r * light / 255), Clamp(t.g * light / 255), Clamp(t.b * light / 255)};
        });
    }
    return out;
}

Bytes MakeColorMapFile(const PaletteColors& colors, int count) {
    NearestIndex nearest(colors);
    Bytes out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)) * kMap);
    for (int k = 0; k < count; ++k) {
        AppendMap(out, colors, nearest, [&](Rgb c) { return Tint(c, k * kHueSteps / count, 190); });
    }
    return out;
}

Bytes MakePalShift() {
    Bytes out;
    out.reserve(8 * kMap);
    for (int shift = 0; shift < 8; ++shift) {
        for (int i = 0; i < 256; ++i) {
            const int ramp = i / 16, shade = i % 16;
            const int shifted = ramp == 0 ? 0 : (ramp - 1 + shift) % 15 + 1;
            out.push_back(static_cast<std::uint8_t>(shifted * 16 + shade));
        }
    }
    return out;
}

}  // namespace kq::demo
