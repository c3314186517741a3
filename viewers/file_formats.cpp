#include "viewers/file_formats.h"

#include "platform/ascii_case.h"
#include "sprites/sprite_signatures.h"
#include "viewers/bmp_viewer.h"
#include "viewers/cof_viewer.h"
#include "viewers/dc6_viewer.h"
#include "viewers/dcc_viewer.h"
#include "viewers/ds1_viewer.h"
#include "viewers/dt1_viewer.h"
#include "viewers/palette_viewer.h"
#include "viewers/pcx_viewer.h"

namespace kq {

namespace {

template <class V>
Viewer* Make(DialogWindow* window, std::string_view path, const std::uint8_t* bytes, int size) {
    return new V(window, path, bytes, size);
}

constexpr FileFormat Formats[] = {
    {FileKind::Dcc, "DCC", ".dcc", "dcc", &HasDccSignature, &Make<DccViewer>, true},
    {FileKind::Cof, "COF", ".cof", "cof", nullptr, &Make<CofViewer>, true},
    {FileKind::Dc6, "DC6", ".dc6", "dc6", &HasDc6Header, &Make<Dc6Viewer>, true},
    {FileKind::Ds1, "DS1", ".ds1", "ds1", nullptr, &Make<Ds1Viewer>, false},
    {FileKind::Dt1, "DT1", ".dt1", "dt1", nullptr, &Make<Dt1Viewer>, false},
    {FileKind::Pl2, "PL2", ".pl2", "pl2", nullptr, &Make<PaletteViewer>, false},
    {FileKind::Pcx, "PCX", ".pcx", "pcx", nullptr, &Make<PcxViewer>, true},
    {FileKind::Bmp, "BMP", ".bmp", "bmp", nullptr, &Make<BmpViewer>, true},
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
