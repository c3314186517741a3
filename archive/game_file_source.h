#pragma once
// Fetching another game file by its game path, for formats that need more
// than their own bytes (a COF's components, a map's tile sets, a blend
// table). Format code takes this interface; the desktop and quillet hand it
// one over the same lookup of archives and mod folder, so both find the same
// files.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace kq {

class GameFileSource {
public:
    virtual ~GameFileSource() = default;
    // The file's bytes, or a NotFound fault naming the path.
    virtual Result<std::vector<std::uint8_t>> Fetch(std::string_view gamePath) const = 0;
};

}  // namespace kq
