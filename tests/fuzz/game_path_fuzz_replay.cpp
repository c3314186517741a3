// The game-path target's replay driver: seeds are game paths as archives
// and list files hold them, and the tricks a hostile one would try.
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

kq::fuzz::Bytes Of(const std::string& text) { return kq::fuzz::Bytes(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<kq::fuzz::Bytes> seeds = {
        Of("data\\global\\excel\\lvltypes.txt"), Of("data/global/ui/cursor/ohand.dc6"), Of("a\\.\\b"),
        Of("..\\..\\etc\\passwd"), Of("c:\\windows\\x"), Of("/etc/x"), Of(std::string("a\0/../b", 7)),
        Of("a\\...\\b\\..c\\c.."),
    };
    return kq::fuzz::RunSeededReplay(argc, argv,
                                     {"game_path_fuzz_replay", seeds, {"\\", "/", "..", ".", ":", std::string(1, '\0')}, 256,
                                      0x6A3E0001});
}
