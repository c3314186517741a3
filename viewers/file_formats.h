#pragma once
// Every kind of file the programs show, in one table: its ending, its
// signature check, its viewer, whether the export draws it, and the quillet
// command that reads it. The desktop's navigation and quillet both look a
// file up here, so that a file one of them refuses the other refuses too;
// a name of no ending here gets no viewer and is no export's.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fault.h"

namespace kq {

class DialogWindow;
class Viewer;
struct LevelState;
struct PaletteChoice;

// What the application hands a new viewer besides its file: the parts of
// its state the viewer reads (and, for the level type, writes).
struct ViewerContext {
    const PaletteChoice* colors = nullptr;  // the palette chooser's state
    LevelState* levels = nullptr;           // the level tables, the level type chosen last
};

enum class FileKind { Dcc, Cof, Dc6, Ds1, Dt1, Pl2, Pcx, Bmp, Text, StringTable, Colours, Sound };

using ViewerMaker = Viewer* (*)(DialogWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes,
                                int size, const ViewerContext& context);

struct FileFormat {
    FileKind kind;
    const char* name;     // "DCC": what a refusal calls the format
    const char* ending;   // ".dcc", matched without regard to case
    // The quillet command that reads the format and the word before the
    // file ("info", "dump"; empty when the file comes right after the
    // command); no command is null.
    const char* command;
    const char* action;
    // Whether the bytes are a file of the format at all; null where the
    // format has no signature or its reader tells that itself (PCX, BMP,
    // WAV: their refusals say what is wrong).
    bool (*signature)(std::span<const std::uint8_t> bytes);
    ViewerMaker makeViewer;
    // "Save As" and quillet export draw it into pictures through its export
    // source (export/); the viewers of the others have none and draw
    // nothing for the export driver.
    bool exported;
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
