#pragma once
// Rendering the frames of one direction (or the pages) of an export source
// into pictures of one size and handing them to a writer: every frame is
// drawn into the direction's bounding box, the box is scaled (or not) and
// centred in the picture, and each frame goes to the writer with its own
// box in the picture. The dialogs around it live in viewers/save_as.h.
#include <cstdint>
#include <optional>
#include <string>

#include "export/exporter.h"

namespace kq {

// A width or height as pictures and the options hold it: beyond an int it
// is INT_MAX, which no picture can be made of.
int PictureSide(std::int64_t side);

// Inclusive bounds. A file's offsets may fill the edges' whole range (a
// frame whose Left is INT_MIN): sizes, and the offsets that bring the box
// to (0, 0), are worked out in 64 bits.
struct ExportBounds {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int Width() const { return PictureSide(std::int64_t{right} - left + 1); }
    int Height() const { return PictureSide(std::int64_t{bottom} - top + 1); }
};

// The source's bounds after ComputeBounds(direction); a box without frames
// becomes the one pixel at (0, 0).
ExportBounds SourceBounds(ExportSource& source, int direction);

enum class ExportOutcome {
    Written,   // every file written
    Refused,   // Begin answered 0: nothing drawn (the writer said why)
    Failed,    // a file could not be written (the writer said why)
};

// Steps after the options are known: page mode when asked (the typed size
// is then replaced by the pages' size), the scale, Begin, the 256 colours of
// the source's palette, one AddFrame per frame,
// End; with fullSizeFrames the whole picture instead of the frame's box.
// Page mode is off again afterwards. `box`, when given, replaces the
// direction's bounds (a sheet of several directions shares one box).
// Widths and heights below 1 are taken as 1. `background` fills the
// pictures of an export without transparency; with it, TransparentIndex
// does, whatever the background.
ExportOutcome ExportFrames(ExportSource& source, Exporter& exporter, const std::string& path, ExportOptions options,
                           int direction, int background, const std::optional<ExportBounds>& box = std::nullopt);

// The palette index the bounding-box outline is drawn with: the entry
// nearest to magenta.
int OutlineIndex(const Palette* palette);

}  // namespace kq
