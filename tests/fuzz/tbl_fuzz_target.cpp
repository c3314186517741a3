// Fuzz target for reading a string table as keyed strings: whatever the
// bytes, the read stays inside them; a table that reads is rebuilt, and the
// rebuilt table reads back to the same strings, each found by its key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "archive/keyed_strings.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "tbl fuzz target: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto strings = kq::ReadKeyedStrings("fuzz.tbl", bytes);
    (void)kq::FindStringSlot(bytes, "key1");
    if (!strings) {
        if (strings.error().kind != kq::FaultKind::Damaged) Fail("a refusal that is not damage");
        return 0;
    }
    auto table = kq::BuildStringTable("fuzz.tbl", *strings);
    if (!table) return 0;  // a NUL-free text over 65 534 bytes cannot be rebuilt
    auto again = kq::ReadKeyedStrings("rebuilt.tbl", *table);
    if (!again || *again != *strings) Fail("a rebuilt table reads back otherwise");
    for (const kq::KeyedString& s : *strings)
        if (kq::FindStringSlot(*table, s.key) < 0) Fail("a key of the rebuilt table is not found");
    auto parsed = kq::ParseKeyedStrings("dump", kq::FormatKeyedStrings(*strings));
    if (!parsed || *parsed != *strings) Fail("a dump parses back otherwise");
    return 0;
}
