// The list-file target's replay driver: seeds are list files as Windows and
// Linux tools write them.
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

kq::fuzz::Bytes Of(const std::string& text) { return kq::fuzz::Bytes(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<kq::fuzz::Bytes> seeds = {
        Of("data\\global\\excel\\lvltypes.txt\r\ndata\\global\\ui\\cursor\\ohand.dc6\r\n"),
        Of("a\nb\n\n  c\r\n\td\r"),
        Of(std::string("x\r\ny\0z\r\n", 8)),
        Of("no line end"),
    };
    return kq::fuzz::RunSeededReplay(argc, argv,
                                     {"list_file_fuzz_replay", seeds, {"\r\n", "\r", "\n", " ", "\t", std::string(1, '\0')}, 2048,
                                      0x115F0001});
}
