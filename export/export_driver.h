#pragma once
// The export driver without its dialogs: the writer a target's extension
// chooses and the name an export of a game file proposes.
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

// Where the writer for the extension puts the files of a target: the folder
// "<stem>_gif", "_pcx", "_bmp", "_png" or "_sheet" beside it; the target
// itself for any other extension.
std::string ExportDestination(std::string_view target, std::string_view extension, bool sheet);

// The viewed file's folders below the current directory, and the name the
// save dialog proposes: the file's path with ".gif" for its extension. A
// path that would leave the folder makes no folders and proposes its name.
std::string PrepareDefaultName(std::string_view filePath);

}  // namespace kq
