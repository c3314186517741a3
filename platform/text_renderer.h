#pragma once
// FreeType and fontconfig behind the fonts: finding the face a font request asks
// for, sizing it and turning characters into coverage images. Faces, sizes
// and unrotated glyph images are cached process-wide until exit (their memory
// is the libraries' kind, so it is not counted by the allocator). Like all
// drawing, it is used from the user-interface thread only.
#include <cstdint>
#include <vector>

namespace kq {

struct FontRequest;

// Coverage of one glyph, 0 (none) to 255 (full), rows top-down. The first
// column lies `left` pixels right of the pen, the first row `top` pixels
// above it (the pen sits on the baseline).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels along the baseline, unrotated
    std::vector<std::uint8_t> coverage;
};

// A face at one size; owned by the renderer.
class SizedFace;

struct FaceMetrics {
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
    // The face's own average advance (its OS/2 xAvgCharWidth at this size),
    // which spaces default tab stops.
    int textAverageWidth = 0;
};

// The face for the request's face name, height, weight and slant (the
// escapement plays no part); null when fontconfig finds none that FreeType
// can open and scale.
const SizedFace* FindSizedFace(const FontRequest& wanted);
FaceMetrics MetricsOf(const SizedFace& face);

// The unrotated glyph of a character byte (Windows-1252), made once.
const GlyphImage& CachedGlyph(const SizedFace& face, std::uint8_t character);

// The glyph of a character byte turned counter-clockwise by the angle whose
// cosine and sine are given, with the pen `fractionX` / `fractionY` 64ths
// of a pixel right of and below a pixel corner; `left` and `top` in `out`
// are then relative to that corner. `out` is overwritten (its buffer is
// reused); an empty image when the glyph cannot be made.
void RenderTurnedGlyph(const SizedFace& face, std::uint8_t character, double cosine, double sine, int fractionX,
                       int fractionY, GlyphImage& out);

}  // namespace kq
