// A pal.dat of 256 colours made for the tests (blue, green, red), with some
// entries repeated as in the game's palettes, so that tests that only need a
// palette do not have to build the demo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kq::test {

inline const std::string& TestPalDat() {
    static const TempDir dir;
    static const std::string path = [] {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 256; ++i) {
            const int k = i >= 250 ? 7 : i;
            bytes.push_back(static_cast<std::uint8_t>((k * 97) % 256));
            bytes.push_back(static_cast<std::uint8_t>((k * 53 + 11) % 256));
            bytes.push_back(static_cast<std::uint8_t>((k * 29 + 101) % 256));
        }
        const std::string p = dir.path("pal.dat");
        WriteFile(p, bytes);
        return p;
    }();
    return path;
}

}  // namespace kq::test
