#include "viewers/file_formats.h"

#include <type_traits>

#include "platform/ascii_case.h"
#include "sprites/sprite_signatures.h"
#include <algorithm>

#include "archive/table_document.h"
#include "viewers/bmp_viewer.h"
#include "viewers/cof_viewer.h"
#include "viewers/colours_viewer.h"
#include "viewers/dc6_viewer.h"
#include "viewers/dcc_viewer.h"
#include "viewers/ds1_viewer.h"
#include "viewers/dt1_viewer.h"
#include "viewers/palette_viewer.h"
#include "viewers/pcx_viewer.h"
#include "viewers/sound_viewer.h"
#include "viewers/string_table_viewer.h"
#include "viewers/table_viewer.h"
#include "viewers/text_viewer.h"

namespace kq {

namespace {

template <class V>
Viewer* Make(DialogWindow* window, std::string_view path, const std::uint8_t* bytes, int size,
             const ViewerContext& context) {
    V* viewer = nullptr;
    if constexpr (std::is_same_v<V, Ds1Viewer>)
        viewer = new V(window, path, bytes, size, context.levels);
    else
        viewer = new V(window, path, bytes, size);
    if (viewer) viewer->paletteChoice = context.colors;
    return viewer;
}

// A table has a header of several columns; any other text is shown as text.
Viewer* MakeTextViewer(DialogWindow* window, std::string_view path, const std::uint8_t* bytes, int size,
                       const ViewerContext&) {
    const std::span<const std::uint8_t> file(bytes, bytes && size > 0 ? static_cast<std::size_t>(size) : 0);
    auto document = TableDocument::Parse(path, file);
    if (document && document->RowCount() > 0 && document->CellCount(0) > 1)
        return new TableViewer(window, path, bytes, size, std::move(*document));
    return new TextViewer(window, path, bytes, size);
}

// Tables and other texts hold no NUL byte; a file that does is of another kind.
bool HoldsNoNul(std::span<const std::uint8_t> bytes) { return std::find(bytes.begin(), bytes.end(), 0) == bytes.end(); }

constexpr FileFormat Formats[] = {
    {FileKind::Dcc, "DCC", ".dcc", "dcc", "info", &HasDccSignature, &Make<DccViewer>, true},
    {FileKind::Cof, "COF", ".cof", "cof", "info", nullptr, &Make<CofViewer>, true},
    {FileKind::Dc6, "DC6", ".dc6", "dc6", "info", &HasDc6Header, &Make<Dc6Viewer>, true},
    {FileKind::Ds1, "DS1", ".ds1", "ds1", "info", nullptr, &Make<Ds1Viewer>, false},
    {FileKind::Dt1, "DT1", ".dt1", "dt1", "info", nullptr, &Make<Dt1Viewer>, false},
    {FileKind::Pl2, "PL2", ".pl2", "pl2", "info", nullptr, &Make<PaletteViewer>, false},
    {FileKind::Pcx, "PCX", ".pcx", "pcx", "info", nullptr, &Make<PcxViewer>, true},
    {FileKind::Bmp, "BMP", ".bmp", "bmp", "info", nullptr, &Make<BmpViewer>, true},
    {FileKind::Text, "text table", ".txt", "table", "", &HoldsNoNul, &MakeTextViewer, false},
    // Settings and lists are texts the game reads but no table; quillet
    // has no command of their own for them (cat writes their bytes).
    {FileKind::Text, "text table", ".ini", nullptr, nullptr, &HoldsNoNul, &Make<TextViewer>, false},
    {FileKind::Text, "text table", ".lst", nullptr, nullptr, &HoldsNoNul, &Make<TextViewer>, false},
    // The string table's reader tells a damaged one (there is no signature).
    {FileKind::StringTable, "string table", ".tbl", "tbl", "dump", nullptr, &Make<StringTableViewer>, false},
    // An act's colours: 256 of three bytes, the whole file; the sprite
    // commands take it as --palette, no command shows it.
    {FileKind::Colours, "palette", "pal.dat", nullptr, nullptr, nullptr, &Make<ColoursViewer>, false},
    {FileKind::Sound, "WAV", ".wav", "wav", "info", nullptr, &Make<SoundViewer>, false},
};

Fault NotOfFormat(const FileFormat& format, std::string_view name) {
    return Fault{FaultKind::NotThisKind, format.name, std::string(name), {}, FaultSeverity::Error};
}

}  // namespace

std::span<const FileFormat> FileFormats() { return Formats; }

const FileFormat& FormatOf(FileKind kind) {
    for (const FileFormat& f : Formats)
        if (f.kind == kind) return f;
    return Formats[0];
}

const FileFormat* FormatOfName(std::string_view name) {
    for (const FileFormat& f : Formats) {
        const std::string_view ending(f.ending);
        if (name.size() >= ending.size() && EqualNoCase(name.substr(name.size() - ending.size()), ending)) return &f;
    }
    return nullptr;
}

Status AcceptAs(FileKind kind, std::string_view name, std::span<const std::uint8_t> bytes) {
    const FileFormat& format = FormatOf(kind);
    if (format.signature && !format.signature(bytes)) return NotOfFormat(format, name);
    return {};
}

Result<const FileFormat*> AcceptFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    const FileFormat* format = FormatOfName(name);
    if (!format) return Fault{FaultKind::NotThisKind, {}, std::string(name), {}, FaultSeverity::Error};
    if (Status accepted = AcceptAs(format->kind, name, bytes); !accepted) return accepted.error();
    return format;
}

}  // namespace kq
