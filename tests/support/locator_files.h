#pragma once
// A game-file source over the locator for tests of formats that fetch other
// files: what the desktop and quillet hand them, without the window code.
#include <string>

#include "archive/game_file_source.h"
#include "gamefiles/locator.h"
#include "platform/memory.h"

namespace kq::test {

class LocatorFiles final : public GameFileSource {
public:
    Result<std::vector<std::uint8_t>> Fetch(std::string_view gamePath) const override {
        std::uint32_t size = 0;
        const MemBlock data(LoadGameFile(gamePath, &size, AnySlot, 0));
        if (!data) return Fault{FaultKind::NotFound, "", std::string(gamePath), ""};
        return std::vector<std::uint8_t>(data.get(), data.get() + size);
    }
};

}  // namespace kq::test
