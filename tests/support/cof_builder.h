#pragma once
// Writes COF files for tests and the demo: the header, the layer records,
// the frame bytes and the draw order, laid out byte by byte apart from the
// reader.
#include <cstdint>
#include <string>
#include <vector>

namespace kq::test {

struct CofLayerSpec {
    int component = 0;
    std::uint8_t shadow = 1;
    std::uint8_t selectable = 1;
    std::uint8_t blended = 0;
    std::uint8_t drawEffect = 0;
    std::string weaponClass = "HTH";  // at most 3 letters; a zero follows
};

struct CofSpec {
    int directions = 1;
    int frames = 1;
    std::vector<CofLayerSpec> layers;
    std::uint16_t speed = 256;
    std::uint8_t version = 20;
    std::int8_t bytes[4] = {0, 0, 0, 0};
    std::int32_t values[4] = {0, 0, 0, 0};
    std::uint16_t unknown = 0;
    // directions x frames x layers component numbers, frame by frame within
    // each direction; empty: every frame draws the layers in file order.
    std::vector<std::uint8_t> drawOrder;
    // Overrides of the header's counts (-1: the real ones), for damaged files.
    int layerCountField = -1;
};

std::vector<std::uint8_t> BuildCof(const CofSpec& layout);

}  // namespace kq::test
