#pragma once
// The file list apart from the main window: how a list text is read line by
// line, which extension a listed name has, how the local folder is written
// out as a list file, and the templates of the two list dialogs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/files.h"

namespace kq {

// Names live in 260-character buffers: 259 characters and the zero.
inline constexpr std::size_t MaxListNameLength = 259;

// Templates 1639 ("Loading list") and 129 ("Filter Extentions").
void RegisterFileListResources();

// Reads a list text: CR LF, LF or CR ends a line; blanks before a line's
// first character are dropped; a NUL ends the name of its line (the rest of
// that line is passed over); what follows the last line end is no line. Every non-empty line
// goes to onLine, except one longer than MaxListNameLength, which is
// skipped whole. At every line end, empty or not, onLineEnd gets the bytes
// scanned so far (the line end included) × 100 / the text's size.
void ScanListText(std::span<const std::uint8_t> text, const std::function<void(std::string_view)>& onLine,
                  const std::function<void(int)>& onLineEnd);

// The text after the name's last full stop; without one, the name without
// its first character.
std::string_view NameExtension(std::string_view name);
// An empty filter passes every name; otherwise the extension must equal it
// without regard to ASCII case.
bool PassesExtensionFilter(std::string_view name, std::string_view filter);

// Writes a line "folder\name\r\n" for every file below the game folder
// `folder` of the local folder, descending into directories whose names do
// not begin with a full stop, in the order the file system lists them.
// Entries whose game path would exceed MaxListNameLength, and names holding
// a CR or an LF (they would split the line), are left out; a directory
// that is one of its own ancestors (a link loop) is not entered again.
// False when a write failed.
bool ScanLocalFolder(std::string_view folder, ReplacingFileWriter& file);

}  // namespace kq
