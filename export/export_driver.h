#pragma once
// "Save As" of a viewer: the save dialog, the source's own format first,
// then the "Export Options" dialog and the frames rendered into the writer
// the target's extension chooses.
#include <memory>
#include <string>
#include <string_view>

#include "export/exporter.h"

namespace kq {

// The first three characters in upper case, the rest as they are.
std::string UpperExtension(std::string_view extension);

// The writer for an upper-case three-letter extension ("GIF", "PCX", "BMP",
// "PNG", "DCC", "DC6"); `sheet` makes "PNG" one sprite sheet. Null for any
// other extension.
std::unique_ptr<Exporter> MakeExporter(std::string_view extension, bool sheet);

// The whole command for the source showing `direction` of the game path
// `filePath`; `background` fills every picture.
void RunSaveAs(ExportSource& source, std::string_view filePath, int direction, int background);

}  // namespace kq
