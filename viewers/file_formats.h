#pragma once
// Every kind of file the programs show, in one table: its ending, its
// signature check, its viewer, whether the export draws it, and the quillet
// command that reads it. The desktop's navigation and quillet both look a
// file up here, so that a file one of them refuses the other refuses too.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fault.h"

namespace kq {

class DialogWindow;
class Viewer;

enum class FileKind { Dcc, Cof, Dc6, Ds1, Dt1, Pl2, Pcx, Bmp };

using ViewerMaker = Viewer* (*)(DialogWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes,
                                int size);

struct FileFormat {
    FileKind kind;
    const char* name;     // "DCC": what a refusal calls the format
    const char* ending;   // ".dcc", matched without regard to case
    const char* command;  // the quillet command of the format
    // Whether the bytes are a file of the format at all; null where the
    // format has no signature or its reader tells that itself (PCX, BMP).
    bool (*signature)(std::span<const std::uint8_t> bytes);
    ViewerMaker makeViewer;
    bool exported;  // "Save As" and quillet export draw it into pictures
};

// In the order navigation tries them.
std::span<const FileFormat> FileFormats();
const FileFormat& FormatOf(FileKind kind);
// The format the name's ending gives, or null.
const FileFormat* FormatOfName(std::string_view name);

// The file's format, or why it is refused: NotThisKind naming the format
// when its signature does not fit, NotThisKind without a format when the
// ending is of no format.
Result<const FileFormat*> AcceptFile(std::string_view name, std::span<const std::uint8_t> bytes);
// The same for a file that is to be read as `kind` whatever its name.
Status AcceptAs(FileKind kind, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace kq
