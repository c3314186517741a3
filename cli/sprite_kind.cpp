#include "cli/sprite_kind.h"

#include <cstdio>

#include "cli/quillet.h"
#include "viewers/file_formats.h"

namespace kq::cli {

namespace {

FileKind FileKindOf(SpriteKind kind) { return kind == SpriteKind::Dc6 ? FileKind::Dc6 : FileKind::Dcc; }

}  // namespace

bool IsOfKind(SpriteKind kind, std::span<const std::uint8_t> bytes) {
    return AcceptAs(FileKindOf(kind), {}, bytes).has_value();
}

int RefuseOtherKind(std::string_view command, SpriteKind kind, const std::string& name,
                    std::span<const std::uint8_t> bytes) {
    if (IsOfKind(kind, bytes)) return StatusOk;
    std::fprintf(stderr, "quillet %.*s: %s is not a %s file\n", static_cast<int>(command.size()), command.data(),
                 name.c_str(), FormatOf(FileKindOf(kind)).name);
    return StatusFailed;
}

}  // namespace kq::cli
