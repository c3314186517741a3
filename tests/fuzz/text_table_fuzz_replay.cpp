// The text table target's replay driver: seeds are small tables as the game
// writes them (CR LF and CR line ends, an Expansion separator, ragged rows).
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

kq::fuzz::Bytes Of(const std::string& text) { return kq::fuzz::Bytes(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<kq::fuzz::Bytes> seeds = {
        Of("Name\tId\tFile 1\r\nAct 1 - Town\t1\tAct1\\Town\\townN1.dt1\r\nExpansion\t\t\r\nAct 5\t-7\t\r\n"),
        Of("a\tb\tc\rx\r1\t2\t3\t4\r\n\r\n  +12\t-0x\t\r"),
        Of("Level\tMin\tMax\r\n"),
        Of("only a line without an end"),
        Of("x\texpansion\ty\r\nz\r\n"),
    };
    return kq::fuzz::RunSeededReplay(argc, argv,
                                     {"text_table_fuzz_replay", seeds, {"\t", "\r", "\r\n", "\n", "Expansion\t", "-", " 42"}, 2048,
                                      0x7AB10001});
}
