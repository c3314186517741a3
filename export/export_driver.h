#pragma once
// The export driver without its dialogs: the writer a target's extension
// chooses and the name an export of a game file proposes.
#include <memory>
#include <string>
#include <string_view>

#include "export/exporter.h"
#include "platform/folder_listings.h"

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

// Where an export of the game file `filePath` goes below `folder` ("" = the
// current directory): the path without its last four characters and with
// `extension`, its folders spelled as they already are on disk. A path that
// would leave the folder gives only its name. The desktop's "Save As"
// proposes this name and quillet export writes to it. With `listings`, each
// folder's listing is read once for all the names asked of them (a batch of
// thousands below one folder), not once a name.
std::string ExportTargetName(std::string_view filePath, const std::string& folder, std::string_view extension,
                             FolderListings* listings = nullptr);

// The name the save dialog proposes, ExportTargetName with "gif" below the
// current directory, with its folders made (none for a path that would
// leave the folder).
std::string PrepareDefaultName(std::string_view filePath);

}  // namespace kq
