#pragma once
// "Save As" of a viewer: the save dialog, the source's own format first,
// then the "Export Options" dialog and the frames rendered into the writer
// the target's extension chooses, for the shown direction or every one.
#include <functional>
#include <optional>
#include <string_view>

#include "export/exporter.h"

namespace kq {

// What Save As keeps from one export to the next while the program runs
// (the main window owns it): the options as last confirmed. The picture
// size is not kept; each export starts from its own box.
struct ExportMemory {
    std::optional<ExportOptions> options;
};

// The directions a source can show: the one shown (its display number and
// the value the source's operations take), how many there are, and how to
// make display direction d current (answering its value), for "All
// Directions".
struct SaveAsDirections {
    int shown = 0;
    int direction = 0;
    int count = 1;
    std::function<int(int)> select;
};

// The whole command for the source showing a direction of the game path
// `filePath`; `background` is the preview's background index, which fills
// the pictures where transparency is not asked for. `memory`, when given,
// supplies and keeps the options.
void RunSaveAs(ExportSource& source, std::string_view filePath, const SaveAsDirections& directions, int background,
               ExportMemory* memory = nullptr);

}  // namespace kq
