/*
 * Renders the frames of one direction and feeds them to a writer. Each frame is drawn at its own
 * size into a picture of the bounding box, then stretched into the output picture, whose pixels go
 * to the writer with the frame's place in it. The writer is called in a fixed order: Begin,
 * SetOrigin, 256 colours, one AddFrame a frame, End. Both pictures are reused from frame to frame,
 * so each is filled anew before drawing.
 */
#include "export/export_frames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"

namespace kq {

namespace {

// To the nearest integer, halves to even.
int Round(double value) { return static_cast<int>(std::nearbyint(std::clamp(value, -1e9, 1e9))); }

// Rounds down for negative values too, where plain division would round towards zero: -3 gives -2,
// so a box three pixels wider than the picture starts at -2.
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// One pixel wide, right and bottom exclusive; clipped to the picture.
void Outline(DibBitmap& picture, int x, int y, int width, int height, std::uint8_t index) {
    if (!picture.Valid() || width <= 0 || height <= 0) return;
    auto put = [&](int px, int py) {
        // Each pixel is clipped by itself, so a box partly outside the picture still shows the
        // edges that lie inside.
        if (px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height())
            picture.Bits()[static_cast<std::size_t>(py) * picture.Stride() + px] = index;
    };
    for (int i = 0; i < width; ++i) {
        put(x + i, y);
        put(x + i, y + height - 1);
    }
    for (int j = 0; j < height; ++j) {
        put(x, y + j);
        put(x + width - 1, y + j);
    }
}


}  // namespace

ExportBounds SourceBounds(ExportSource& source, int direction) {
    // The edges are read after this call, since a source may work them out here.
    source.ComputeBounds(direction);
    ExportBounds b{source.GetBoundsLeft(), source.GetBoundsTop(), source.GetBoundsRight(), source.GetBoundsBottom()};
    // The replacement box is one pixel wide and high, which keeps the sizes that the scale divides
    // by at 1 or more.
    if (b.right < b.left || b.bottom < b.top) b = {0, 0, 0, 0};
    return b;
}

int PictureSide(std::int64_t side) { return ClampToInt(side); }

// Without a palette ExportFrames sends a grey ramp, in which 255 is white.
int OutlineIndex(const Palette* palette) { return palette ? palette->GetNearestIndex(0x00FF00FF) : 255; }

ExportOutcome ExportFrames(ExportSource& source, Exporter& exporter, const std::string& path, ExportOptions options,
                           int direction, int preview, const std::optional<ExportBounds>& box) {
    // What the sprite leaves undrawn stays transparent whatever colour the
    // preview's background is: the pictures are filled with the transparent
    // index then, and with the background only for opaque exports.
    const int background = options.transparent ? TransparentIndex : preview;
    // The destructor turns page mode off on each way out, including a refused Begin. A caller that
    // sets the mode itself must therefore set it again before the next call, as ExportDirections
    // does.
    struct PageModeOff {
        ExportSource& source;
        ~PageModeOff() { source.SetPageMode(0); }
    } pageModeOff{source};

    ExportBounds bounds = box ? *box : SourceBounds(source, direction);
    // The bounds are measured again because page mode changes what the source reports. This also
    // drops a box that was passed in, so a caller with a shared box has to clear asPages.
    if (options.asPages) {
        source.SetPageMode(1);
        bounds = SourceBounds(source, direction);
        options.width = bounds.Width();
        options.height = bounds.Height();
    }
    // Held in 64 bits so that negating INT_MIN further down does not overflow.
    const std::int64_t L = bounds.left;
    const std::int64_t T = bounds.top;
    const int W0 = bounds.Width();
    const int H0 = bounds.Height();
    const int Wo = std::max(options.width, 1);
    const int Ho = std::max(options.height, 1);

    float s = 1.0f;
    if (options.scale) {
        // Fits the height first, then falls back to the width if that overflows. A 100 by 50 box
        // in a 200 by 200 picture tries 4, which would be 400 wide, and settles on 2; the target
        // then covers columns 0 to 199 and rows 50 to 149.
        s = static_cast<float>(Ho) / static_cast<float>(H0);
        if (static_cast<float>(W0) * s > static_cast<float>(Wo)) s = static_cast<float>(Wo) / static_cast<float>(W0);
    }
    const double scale = s;
    const int Ws = Round(W0 * scale);
    const int Hs = Round(H0 * scale);
    const Rect target{FloorHalf(Wo - Ws), FloorHalf(Ho - Hs), FloorHalf(Wo - Ws) + Ws - 1, FloorHalf(Ho - Hs) + Hs - 1};

    if (Status begun = exporter.Begin(path, Wo, Ho, 256, 8, background, source.GetFrameCount(), direction);
        !begun) {
        // The fault is handed to the writer so that the caller can read it through Failure(). End
        // is not called after a refusal.
        exporter.MarkFailed(std::move(begun.error()));
        return ExportOutcome::Refused;
    }

    // The origin is where the source's (0, 0) lands in the picture: with left at -20, a scale of 2
    // and the target starting at 0, its x is 40.
    exporter.SetOrigin(target.left + Round(-static_cast<double>(L) * scale), target.top + Round(-static_cast<double>(T) * scale));
    const Palette* palette = source.GetPalette();
    for (int i = 0; i < 256; ++i) {
        if (palette) {
            const Palette::Entry& e = palette->EntryAt(i);
            exporter.SetColor(i, e.red, e.green, e.blue);
        } else {
            exporter.SetColor(i, i, i, i);
        }
    }

    DeviceContext dc;
    const LogicalPalette* previousPalette = palette ? dc.SelectPalette(&palette->Handle()) : nullptr;
    if (palette) dc.RealizePalette();
    DibBitmap boxPicture(dc, W0, H0, 8);
    DibBitmap picture(dc, Wo, Ho, 8);
    // A picture that cannot be made is said and draws nothing; the frames
    // are still written.
    for (const DibBitmap* made : {&boxPicture, &picture})
        if (const auto& fault = made->Problem()) {
            const FaultBox box = DesktopMessageFor(*fault);
            ShowMessage(box.text, box.caption, box.icon);
        }
    {
        // The device context must point at the output picture, because StretchTo draws through it.
        dc.SelectSurface(picture.Surface());
        const auto outline = static_cast<std::uint8_t>(OutlineIndex(palette));
        for (int f = 0; f < source.GetFrameCount(); ++f) {
            boxPicture.Fill(static_cast<std::uint32_t>(background));
            // A box at INT_MIN cannot be brought to 0 by an int offset: the
            // nearest one draws it a pixel off (the sources clamp to int).
            source.DrawFrame(dc, boxPicture, direction, f, ClampToInt(-L), ClampToInt(-T));
            picture.Fill(static_cast<std::uint32_t>(background));
            // Files are always stretched colour on colour, whatever the
            // preview's halftone option.
            boxPicture.StretchTo(dc, target, StretchColorOnColor);

            // Edges are inclusive, hence the 1: left -5 and right 4 at scale 2 give a width of 20.
            // The subtraction is done in double because the edges may span more than an int.
            int fw = Round((static_cast<double>(source.GetFrameRight(f)) - source.GetFrameLeft(f) + 1) * scale);
            int fh = Round((static_cast<double>(source.GetFrameBottom(f)) - source.GetFrameTop(f) + 1) * scale);
            int x = target.left + Round((static_cast<double>(source.GetFrameLeft(f)) - L) * scale);
            int y = target.top + Round((static_cast<double>(source.GetFrameTop(f)) - T) * scale);
            // The part cut off at the left is taken from the width as well, so the right edge
            // stays put: x -3 with width 10 becomes x 0 with width 7.
            if (x < 0) {
                fw += x;
                x = 0;
            }
            if (y < 0) {
                fh += y;
                y = 0;
            }
            fw = std::min(fw, Wo);
            fh = std::min(fh, Ho);
            // Drawn after the stretch, so the line stays one pixel wide at any scale, and before
            // AddFrame, so it is part of the exported pixels.
            if (options.showBoundingBox) Outline(picture, x, y, fw, fh, outline);
            if (options.fullSizeFrames)
                exporter.AddFrame(0, 0, Wo, Ho, picture, background, options.transparent, options.delay);
            else
                exporter.AddFrame(x, y, fw, fh, picture, background, options.transparent, options.delay);
        }
        // Lets go of the picture's surface before the picture is destroyed at the end of the
        // function.
        dc.SelectSurface({});
    }
    if (palette) dc.SelectPalette(previousPalette);
    exporter.End();
    // Asked after End, so that a failure while the writer finishes its files counts too.
    return exporter.Failed() ? ExportOutcome::Failed : ExportOutcome::Written;
}

}  // namespace kq
