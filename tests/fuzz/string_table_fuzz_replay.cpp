// The string table target's replay driver: seeds are small .tbl files built
// here: an index, used and unused entries, the text block, and one whose
// text offset leaves a gap.
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::Bytes;

void Put(Bytes& b, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct Entry {
    std::uint8_t used;
    std::uint32_t key, string;  // offsets inside the text
};

Bytes Table(const std::vector<std::uint16_t>& indices, const std::vector<Entry>& entries, const std::string& text,
            std::uint32_t gap) {
    const std::uint32_t textAt = 21 + 2 * static_cast<std::uint32_t>(indices.size()) +
                                 17 * static_cast<std::uint32_t>(entries.size()) + gap;
    Bytes b;
    Put(b, 0, 2);
    Put(b, static_cast<std::uint32_t>(indices.size()), 2);
    Put(b, static_cast<std::uint32_t>(entries.size()), 4);
    Put(b, 0, 1);
    Put(b, textAt, 4);
    Put(b, 0, 4);
    Put(b, textAt + static_cast<std::uint32_t>(text.size()), 4);
    for (std::uint16_t i : indices) Put(b, i, 2);
    for (const Entry& e : entries) {
        Put(b, e.used, 1);
        Put(b, 0xA5A5, 2);
        Put(b, 0xA5A5A5A5, 4);
        Put(b, textAt + e.key, 4);
        Put(b, textAt + e.string, 4);
        Put(b, 0xA5A5, 2);
    }
    b.insert(b.end(), gap, 0);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string text("key1\0Hello\0k2\0World", 20);
    std::vector<Bytes> seeds = {
        Table({0, 2}, {{1, 0, 5}, {0, 900, 9000}, {1, 11, 14}}, text, 0),
        Table({1}, {{1, 0, 5}}, text, 3),
        Table({}, {}, "", 0),
    };
    return kq::fuzz::RunSeededReplay(argc, argv, {"string_table_fuzz_replay", seeds, {}, 1024, 0x7B100001});
}
