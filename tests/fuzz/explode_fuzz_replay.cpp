// The Explode target's replay driver: seeds are StormLib's imploded streams
// of text, binary and sound, behind the byte that picks the read size.
#include "tests/fuzz/compression_seeds.h"

namespace {

std::vector<kq::fuzz::Bytes> BuildSeeds() {
    std::vector<kq::fuzz::Bytes> seeds;
    std::uint8_t readSize = 0;
    for (const kq::fuzz::Bytes& source : kq::fuzz::SeedSources()) {
        kq::fuzz::Bytes out(source.size() + 64);
        int size = static_cast<int>(out.size());
        kq::fuzz::Bytes in = source;
        if (!SCompImplode(out.data(), &size, in.data(), static_cast<int>(in.size()))) continue;
        out.resize(static_cast<std::size_t>(size));
        out.insert(out.begin(), readSize);
        readSize = static_cast<std::uint8_t>(readSize + 0x61);
        seeds.push_back(out);
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"explode_fuzz_replay", BuildSeeds(), {}, 4096, 0xE8900001});
}
