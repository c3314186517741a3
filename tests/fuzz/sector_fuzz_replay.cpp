// The sector target's replay driver: seeds are sectors StormLib compresses
// with every method and the combinations archives use, and a few the
// decoder must refuse.
#include "tests/fuzz/compression_seeds.h"

namespace {

std::vector<kq::fuzz::Bytes> BuildSeeds() {
    const unsigned combinations[] = {
        MPQ_COMPRESSION_ZLIB,
        MPQ_COMPRESSION_BZIP2,
        MPQ_COMPRESSION_PKWARE,
        MPQ_COMPRESSION_HUFFMANN,
        MPQ_COMPRESSION_ADPCM_MONO | MPQ_COMPRESSION_HUFFMANN,
        MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_HUFFMANN,
        MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_ZLIB,
        MPQ_COMPRESSION_HUFFMANN | MPQ_COMPRESSION_PKWARE,
        MPQ_COMPRESSION_BZIP2 | MPQ_COMPRESSION_PKWARE,
    };
    std::vector<kq::fuzz::Bytes> seeds;
    for (const kq::fuzz::Bytes& source : kq::fuzz::SeedSources()) {
        for (unsigned methods : combinations) {
            kq::fuzz::Bytes sector = kq::fuzz::Compressed(source, methods);
            if (sector.empty() || sector.size() > 4096) continue;
            sector.insert(sector.begin(), 1);
            seeds.push_back(sector);
        }
        // A sector of an imploded file: no method byte.
        kq::fuzz::Bytes imploded = kq::fuzz::Compressed(source, MPQ_COMPRESSION_PKWARE);
        if (imploded.size() > 1) {
            imploded[0] = 0;
            seeds.push_back(imploded);
        }
    }
    seeds.push_back({1, 0x12, 0x5D, 0, 0, 0x10});
    seeds.push_back({1, 0x22, 1, 2, 3});
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"sector_fuzz_replay", BuildSeeds(), {}, 4097, 0x5EC00001});
}
