// Fuzz target for string tables: the bytes are loaded as a .tbl. A table
// that loads must have every used entry's key and string inside its text
// block, each ending there; a damaged one is empty with one fault, and the
// reader shows nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "archive/string_table.h"
#include "platform/headless/recording_message_box.h"

namespace {

[[noreturn]] void Fail(const char* what, std::uint32_t number) {
    std::fprintf(stderr, "string table fuzz target: %s (%u)\n", what, number);
    std::abort();
}

void CheckText(const kq::StringTable& table, const char* text, std::uint32_t entry) {
    const char* begin = reinterpret_cast<const char*>(table.text.get());
    const char* end = begin + table.textSize + 1;
    if (!text || text < begin || text >= end) Fail("a used entry's text outside the text block", entry);
    if (!std::memchr(text, 0, static_cast<std::size_t>(end - text))) Fail("a text without its end", entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kq::ScopedRecordingMessageBoxes boxes;
    const kq::StringTable table = kq::StringTable::FromBytes("fuzz.tbl", std::span<const std::uint8_t>(data, size));
    if (!boxes->Shown().empty()) Fail("the reader showed a message", static_cast<std::uint32_t>(boxes->Shown().size()));
    if (table.Empty()) {
        if (table.faults.size() != 1 || table.faults[0].severity != kq::FaultSeverity::Error)
            Fail("an empty table without its one fault", static_cast<std::uint32_t>(table.faults.size()));
        return 0;
    }
    if (table.faults.size() > 1) Fail("more than one fault", static_cast<std::uint32_t>(table.faults.size()));
    for (std::uint32_t i = 0; i < table.entryCount; ++i) {
        const kq::StringTableEntry& entry = table.entries[i];
        if (!entry.used) {
            if (entry.key || entry.string) Fail("an unused entry with texts", i);
            continue;
        }
        CheckText(table, entry.key, i);
        CheckText(table, entry.string, i);
    }
    return 0;
}
