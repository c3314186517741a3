// The ADPCM target's replay driver: seeds are StormLib's mono and stereo
// ADPCM streams behind the byte that gives channels and room.
#include "tests/fuzz/compression_seeds.h"

namespace {

std::vector<kq::fuzz::Bytes> BuildSeeds() {
    std::vector<kq::fuzz::Bytes> seeds;
    for (auto [method, control] : {std::pair{MPQ_COMPRESSION_ADPCM_MONO, 0x81}, std::pair{MPQ_COMPRESSION_ADPCM_STEREO, 0x82}}) {
        for (kq::fuzz::Bytes seed : kq::fuzz::SingleMethodSeeds(method)) {
            seed.insert(seed.begin(), static_cast<std::uint8_t>(control));
            seeds.push_back(seed);
        }
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"adpcm_fuzz_replay", BuildSeeds(), {}, 4096, 0xADC00001});
}
