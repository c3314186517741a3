// Fuzz target for AdpcmDecode: the first byte gives the channel count
// (including the counts it must refuse) and trims the destination; the rest
// is the stream. Output must be whole samples within the room given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "archive/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::uint8_t destination[4096];
    const int channels = data[0] & 3;
    const std::size_t room = (data[0] & 0x80) ? sizeof destination : (data[0] >> 2) & 0x1F;
    const std::uint32_t written = kq::AdpcmDecode(std::span<const std::uint8_t>(data + 1, size - 1), channels,
                                                  std::span<std::uint8_t>(destination, room));
    if (written > room || written % 2 != 0 || ((channels < 1 || channels > 2) && written != 0)) {
        std::fprintf(stderr, "adpcm fuzz target: %u bytes written into %zu for %d channels\n", written, room, channels);
        std::abort();
    }
    return 0;
}
