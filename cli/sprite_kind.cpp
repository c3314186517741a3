/*
 * Gates a sprite command's input: the format table decides whether the bytes fit the kind, and a
 * misfit becomes a printed fault and an exit status, so decoding need not start.
 */
#include "cli/sprite_kind.h"

#include <cstdio>

#include "cli/fault_report.h"
#include "cli/quillet.h"
#include "viewers/file_formats.h"

namespace kq::cli {

namespace {

FileKind FileKindOf(SpriteKind kind) { return kind == SpriteKind::Dc6 ? FileKind::Dc6 : FileKind::Dcc; }

}  // namespace

bool IsOfKind(SpriteKind kind, std::span<const std::uint8_t> bytes) {
    return AcceptAs(FileKindOf(kind), {}, bytes).has_value();
}

Fault OtherKindFault(SpriteKind kind, const std::string& name) {
    // Like FileKindOf, this takes anything but Dc6 as DCC, so a new kind needs its own case in
    // both.
    if (kind == SpriteKind::Dc6)
        return Fault{FaultKind::NotThisKind, "DC6", name, "it does not start with a version 6 DC6 header"};
    return Fault{FaultKind::NotThisKind, "DCC", name, "it does not start with the DCC signature 0x74, version 6"};
}

int RefuseOtherKind(std::string_view command, SpriteKind kind, const std::string& name,
                    std::span<const std::uint8_t> bytes) {
    if (IsOfKind(kind, bytes)) return StatusOk;
    return ReportFault(command, OtherKindFault(kind, name));
}

}  // namespace kq::cli
