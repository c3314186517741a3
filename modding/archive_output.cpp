/*
 * Turns a compression's name into its value by exact, case-sensitive match; any other spelling,
 * the empty name included, gives nullopt.
 */
#include "modding/archive_output.h"

namespace kq {

std::optional<MpqCompression> CompressionNamed(std::string_view name) {
    if (name == "implode") return MpqCompression::Implode;
    if (name == "zlib") return MpqCompression::Zlib;
    if (name == "bzip2") return MpqCompression::Bzip2;
    if (name == "none") return MpqCompression::None;
    return std::nullopt;
}

}  // namespace kq
