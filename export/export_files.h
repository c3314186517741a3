#pragma once
// Names and writing of export files. A chosen target such as "out/hero.gif"
// loses its last four characters (the dot and extension), and each writer
// adds its own folder: "out/hero_gif/03.gif", "out/hero_pcx/03/000.pcx".
// Every file is written whole beside its name and renamed over it only when
// complete, so a failed write never leaves a half-written file under the name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace kq {

class FileBatchPart;

// The path without its last four characters (nothing when shorter), with
// "\" turned into "/".
std::string ExportStem(std::string_view path);
// stem + suffix + "/%02d" with the direction, e.g. "_pcx" -> "hero_pcx/03".
std::string ExportFolder(std::string_view path, std::string_view suffix, int direction);
// "%03d" + extension inside a folder: "hero_pcx/03/000.pcx".
std::string NumberedFile(std::string_view folder, int number, std::string_view extension);

// Writes the bytes to a local path ("\" and "/" separate folders), making
// its folders first; nothing is reported. The errno of a failure stays set.
enum class WriteResult { Written, NotCreated, NotWritten };
WriteResult WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes);
// The same into a batch part: the file takes its name when the batch is
// finished.
WriteResult WriteWholeFile(FileBatchPart& files, std::string_view path, std::span<const std::uint8_t> bytes);
// "Cannot Create File" (caption "Error") for a file that could not be
// created, the system's text for one that could not be written.
void ReportWriteResult(WriteResult result, int errorNumber);
// The same as a fault naming the file: "it cannot be created: REASON" or the
// reason it was not written whole.
Fault WriteFault(WriteResult result, int errorNumber, std::string_view path);

}  // namespace kq
