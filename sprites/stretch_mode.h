#pragma once
// How bitmaps are stretched onto windows: colour-on-colour (3) or halftone
// (4), switched by the main window's halftone option; the export driver holds
// it at colour-on-colour while it writes files.
#include "platform/device_context.h"

namespace kq {

// Process-wide; StretchColorOnColor at start.
extern int StretchMode;

}  // namespace kq
