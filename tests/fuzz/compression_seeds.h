#pragma once
// Seeds for the compression targets, made with StormLib's compressors: the
// same data through every method and the combinations archives use.
#include <StormLib.h>

#include <cstdint>
#include <vector>

#include "tests/fuzz/replay_support.h"

namespace kq::fuzz {

// Text, a byte ramp and a 16-bit wave: what the game and mods compress.
inline std::vector<Bytes> SeedSources() {
    std::vector<Bytes> sources;
    Bytes text;
    const char* words = "the quick brown fox\tjumps\r\n";
    for (std::size_t i = 0; i < 1500; ++i) text.push_back(static_cast<std::uint8_t>(words[(i * 7 + i / 13) % 27]));
    sources.push_back(text);
    Bytes ramp(4096);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i / 16 + (i % 5 == 0 ? i : 0));
    sources.push_back(ramp);
    Bytes wave;
    for (int i = 0; i < 2048; ++i) {
        const int sample = (i * 97) % 6000 - 3000;
        wave.push_back(static_cast<std::uint8_t>(sample));
        wave.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    sources.push_back(wave);
    sources.push_back(Bytes{'x'});
    return sources;
}

// SCompCompress's output: the method byte, then the data; empty when
// StormLib refuses the combination.
inline Bytes Compressed(const Bytes& source, unsigned methods) {
    Bytes out(source.size() + 64);
    int size = static_cast<int>(out.size());
    Bytes in = source;
    if (!SCompCompress(out.data(), &size, in.data(), static_cast<int>(in.size()), methods, 0, 0)) return {};
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// One method's stream alone, without the method byte; empty when StormLib
// stored the data as it was.
inline std::vector<Bytes> SingleMethodSeeds(unsigned method) {
    std::vector<Bytes> seeds;
    for (const Bytes& source : SeedSources()) {
        Bytes c = Compressed(source, method);
        if (c.size() > 1 && c[0] == method) seeds.emplace_back(c.begin() + 1, c.end());
    }
    return seeds;
}

}  // namespace kq::fuzz
