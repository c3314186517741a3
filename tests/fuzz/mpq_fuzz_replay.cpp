// The archive target's replay driver: seeds are small archives StormLib
// writes with every storage kind and compression, the list file StormLib's
// own (zlib) or imploded as in the game's archives, and one StormLib edited.
#include <StormLib.h>

#include <string>
#include <vector>

#include "tests/fuzz/replay_support.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace {

using kq::fuzz::Bytes;

Bytes Text(std::size_t size, std::uint32_t seed) {
    Bytes b(size);
    for (auto& x : b) {
        seed = seed * 1103515245 + 12345;
        x = static_cast<std::uint8_t>("aab\tcd\r\n"[(seed >> 16) % 8]);
    }
    return b;
}

std::vector<Bytes> BuildSeeds() {
    using kq::test::StormEntry;
    const std::vector<std::vector<StormEntry>> archives = {
        {{"a", Text(300, 1), 0, 0}, {"data\\global\\x.txt", Text(5000, 2), MPQ_FILE_IMPLODE, 0}},
        {{"z.bin", Text(4200, 3), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB},
         {"b.bin", Text(900, 4), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_BZIP2}},
        {{"dir\\e.bin", Text(4500, 5), MPQ_FILE_COMPRESS | MPQ_FILE_ENCRYPTED | MPQ_FILE_FIX_KEY,
          MPQ_COMPRESSION_PKWARE},
         {"s.wav", Text(4200, 6), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ADPCM_MONO | MPQ_COMPRESSION_HUFFMANN,
          MPQ_COMPRESSION_ZLIB}},
        {{"h.bin", Text(2000, 7), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_HUFFMANN | MPQ_COMPRESSION_PKWARE},
         {"st.wav", Text(4100, 8), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_HUFFMANN},
         {"enc.bin", Text(100, 9), MPQ_FILE_ENCRYPTED, 0}},
    };
    kq::test::TempDir dir;
    std::vector<Bytes> seeds;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const std::string path = dir.path("seed.mpq");
        const std::uint32_t listfile = i % 2 ? kq::test::ImplodedListfile : kq::test::StormDefaultListfile;
        if (!kq::test::MakeStormArchive(path, archives[i], true, 8, listfile)) continue;
        seeds.push_back(kq::test::ReadFileBytes(path));
        // The same archive edited as modding tools do: a file deleted, which
        // leaves a deleted hash entry in the walks of the others.
        if (archives[i].size() > 2 && kq::test::StormEditArchive(path, {archives[i][0].name}, {}))
            seeds.push_back(kq::test::ReadFileBytes(path));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"mpq_fuzz_replay", BuildSeeds(), {}, 16384, 0x3F510001});
}
