#pragma once
// Whether a file is of the kind a sprite command was asked for, told from
// its first bytes before anything decodes it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fault.h"

namespace kq::cli {

enum class SpriteKind { Dc6, Dcc };

// The format table's signature check of the kind (viewers/file_formats.h),
// the one the desktop applies too.
bool IsOfKind(SpriteKind kind, std::span<const std::uint8_t> bytes);

// The fault of bytes that are not of the kind.
Fault OtherKindFault(SpriteKind kind, const std::string& name);
// "quillet dcc: NAME: not a DCC file: ..." on stderr and the exit status
// when the bytes are of another kind; StatusOk when they fit.
int RefuseOtherKind(std::string_view command, SpriteKind kind, const std::string& name,
                    std::span<const std::uint8_t> bytes);

}  // namespace kq::cli
