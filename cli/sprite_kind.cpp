/*
 * Tells DC6 from DCC by the first bytes and turns a mismatch into a message and StatusFailed, so
 * that a command can stop before decoding.
 */
#include "cli/sprite_kind.h"

#include <cstdio>

#include "cli/quillet.h"
#include "platform/byte_reader.h"
#include "sprites/dc6_layout.h"

namespace kq::cli {

namespace {

constexpr std::uint8_t DccSignature = 0x74;
constexpr std::uint8_t DccVersion = 6;

}  // namespace

bool IsOfKind(SpriteKind kind, std::span<const std::uint8_t> bytes) {
    // The size is tested first, so a short or empty file gives false and LoadLe32 does not read
    // past its end.
    if (kind == SpriteKind::Dc6)
        return bytes.size() >= Dc6HeaderSize && static_cast<std::int32_t>(LoadLe32(bytes.data())) == Dc6Version;
    return bytes.size() >= 2 && bytes[0] == DccSignature && bytes[1] == DccVersion;
}

int RefuseOtherKind(std::string_view command, SpriteKind kind, const std::string& name,
                    std::span<const std::uint8_t> bytes) {
    if (IsOfKind(kind, bytes)) return StatusOk;
    std::fprintf(stderr, "quillet %.*s: %s is not a %s file\n", static_cast<int>(command.size()), command.data(),
                 name.c_str(), kind == SpriteKind::Dc6 ? "DC6" : "DCC");
    return StatusFailed;
}

}  // namespace kq::cli
