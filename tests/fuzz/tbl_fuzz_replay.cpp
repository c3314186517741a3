// The keyed-string target's replay driver: seeds are tables built by the
// program's writer, with colour codes, line breaks, empty and duplicate keys.
#include "archive/keyed_strings.h"
#include "tests/fuzz/replay_support.h"

int main(int argc, char** argv) {
    using kq::KeyedString;
    const std::vector<std::vector<KeyedString>> tables = {
        {{"key1", "Hello"}, {"k2", "\xFF" "c4World\nsecond line"}},
        {{"a", ""}, {"", "empty key"}, {"a", "same key"}},
        {},
    };
    std::vector<kq::fuzz::Bytes> seeds;
    for (const auto& strings : tables) {
        auto table = kq::BuildStringTable("seed", strings);
        if (table) seeds.push_back(*table);
    }
    return kq::fuzz::RunSeededReplay(argc, argv, {"tbl_fuzz_replay", seeds, {}, 1024, 0x7B100002});
}
