#pragma once
// "Save As" of a viewer: the save dialog, the source's own format first,
// then the "Export Options" dialog and the frames rendered into the writer
// the target's extension chooses.
#include <string_view>

#include "export/exporter.h"

namespace kq {

// The whole command for the source showing `direction` of the game path
// `filePath`; `background` fills every picture.
void RunSaveAs(ExportSource& source, std::string_view filePath, int direction, int background);

}  // namespace kq
