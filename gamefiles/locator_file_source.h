#pragma once
// The GameFileSource over the locator: the mod folder first while "Use Local
// Files" is on, then the open archives in their order, as LoadGameFile reads.
// The desktop and quillet hand it to the formats that fetch other files.
#include "archive/game_file_source.h"

namespace kq {

class LocatorFileSource final : public GameFileSource {
public:
    // Copies damaged inside an archive are added to `faults` when it is
    // given; without it the locator shows the reader's notices.
    explicit LocatorFileSource(FaultList* faults = nullptr) : faults_(faults) {}
    Result<std::vector<std::uint8_t>> Fetch(std::string_view gamePath) const override;

private:
    FaultList* faults_;
};

}  // namespace kq
