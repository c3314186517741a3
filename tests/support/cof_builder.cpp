/*
 * BuildCof appends each field in file order, so the order of the put calls is the layout. Wider
 * numbers go through put8, low byte first, and counts are cut to a byte without a check.
 */
#include "tests/support/cof_builder.h"

namespace kq::test {

std::vector<std::uint8_t> BuildCof(const CofSpec& layout) {
    std::vector<std::uint8_t> out;
    auto put8 = [&](int v) { out.push_back(static_cast<std::uint8_t>(v)); };
    auto put16 = [&](std::uint32_t v) {
        put8(static_cast<int>(v & 0xFF));
        put8(static_cast<int>((v >> 8) & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const int layers = static_cast<int>(layout.layers.size());
    // An override changes only this byte; the records and the default draw order still follow the
    // real layers.
    put8(layout.layerCountField >= 0 ? layout.layerCountField : layers);
    put8(layout.frames);
    put8(layout.directions);
    put8(layout.version);
    for (std::int8_t b : layout.bytes) put8(static_cast<std::uint8_t>(b));
    for (std::int32_t v : layout.values) put32(static_cast<std::uint32_t>(v));
    put16(layout.speed);
    put16(layout.unknown);
    for (const CofLayerSpec& layer : layout.layers) {
        put8(layer.component);
        put8(layer.shadow);
        put8(layer.selectable);
        put8(layer.blended);
        put8(layer.drawEffect);
        // Three letters at most, then zeros up to four bytes: "HTH" gives H, T, H, 0, and a
        // shorter name gets more zeros.
        for (std::size_t i = 0; i < 4; ++i) put8(i < layer.weaponClass.size() && i < 3 ? layer.weaponClass[i] : 0);
    }
    for (int f = 0; f < layout.frames; ++f) put8(f);
    if (!layout.drawOrder.empty()) {
        out.insert(out.end(), layout.drawOrder.begin(), layout.drawOrder.end());
    } else {
        for (int n = 0; n < layout.directions * layout.frames; ++n)
            for (const CofLayerSpec& layer : layout.layers) put8(layer.component);
    }
    return out;
}

}  // namespace kq::test
