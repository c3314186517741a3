/*
 * Reads a P6 picture into its width, height and one run of RGB bytes, top row first, which Red
 * then indexes by x and y.
 */
#pragma once
// A binary PPM as the render commands write it, read back.
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace kq::test {

struct PpmPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int Red(int x, int y) const { return rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

inline PpmPicture ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    PpmPicture p;
    in >> magic >> p.width >> p.height >> maxValue;
    // Skips the one whitespace byte after the maximum value; the pixels begin right behind it.
    in.get();
    p.rgb.resize(3 * static_cast<std::size_t>(p.width) * p.height);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

}  // namespace kq::test
