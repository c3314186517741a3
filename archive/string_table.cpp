/*
 * Turns the bytes of a compiled string table into a StringTable that owns copies of its index
 * array, entries and text block. FromBytes first checks the header's counts and offsets, then the
 * offsets of each used entry, and only then allocates, copies and sets the text pointers. That
 * order matters, since the later reads do no bounds checks of their own. LoadStringTable fetches
 * the file and hands its bytes on.
 */
#include "archive/string_table.h"

#include <cstring>
#include <string>


namespace kq {

namespace {

// Null when the allocation fails; otherwise the items are value-constructed, so they start out
// zero or with their member defaults.
template <class T>
std::unique_ptr<T[], MemFreeDeleter> AllocArray(std::size_t count) {
    auto* items = static_cast<T*>(MemAlloc(count * sizeof(T)));
    if (items) std::uninitialized_value_construct_n(items, count);
    return std::unique_ptr<T[], MemFreeDeleter>(items);
}

// Callers check the offsets against the bytes first.
std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened before the shift: a byte of 0x80 or more shifted left by 24 as a signed int
// would not fit.
std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Starts from a fresh table, so nothing already read from a damaged file reaches the caller:
// Empty() holds and the fault says why.
StringTable Damaged(std::string_view path, std::string problem) {
    StringTable empty;
    empty.faults.push_back(Fault{.kind = FaultKind::Damaged,
                                 .format = "string table",
                                 .file = std::string(path),
                                 .detail = std::move(problem),
                                 .message = FaultMessage::StringTableDamaged});
    return empty;
}

}  // namespace

StringTable StringTable::FromBytes(std::string_view path, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HeaderSize) return Damaged(path, "it is shorter than its header");
    StringTable table;
    std::memcpy(table.header.data(), bytes.data(), HeaderSize);
    table.indexCount = Read16(bytes, 2);
    table.entryCount = Read32(bytes, 4);
    table.textOffset = Read32(bytes, 9);
    table.fileSize = Read32(bytes, 17);

    // Reckoned in 64 bits because an entry count near 2^32 times 17 would wrap in 32 and slip past
    // the check. With 2 indices and 2 entries, the entries begin at 21 + 4 = 25 and end at 59.
    const std::uint64_t entriesAt = HeaderSize + std::uint64_t{2} * table.indexCount;
    const std::uint64_t entriesEnd = entriesAt + std::uint64_t{EntrySize} * table.entryCount;
    if (entriesEnd > bytes.size()) {
        return Damaged(path, "its index and entry arrays run past the end of the file");
    }
    // Bytes after the stated file size are allowed and ignored. Together with the two checks
    // below, this keeps the text length from going negative and the copy within the input.
    if (table.fileSize > bytes.size()) {
        return Damaged(path, "its text block runs past the end of the file");
    }
    if (table.textOffset < entriesEnd) {
        return Damaged(path, "its text block begins inside its entries");
    }
    if (table.fileSize < table.textOffset) {
        return Damaged(path, "its text block ends before it begins");
    }

    const std::uint32_t textBegin = table.textOffset;
    const std::uint32_t textEnd = table.fileSize;
    auto inText = [&](std::uint32_t offset) { return offset >= textBegin && offset < textEnd; };
    for (std::uint32_t i = 0; i < table.entryCount; ++i) {
        const std::size_t at = entriesAt + std::size_t{EntrySize} * i;
        // Unused entries may hold any offsets, as no pointer is made from them. In an empty text
        // block no offset is inside, so a single used entry makes the file damaged.
        if (bytes[at] != 0 && (!inText(Read32(bytes, at + 7)) || !inText(Read32(bytes, at + 11)))) {
            return Damaged(path, "entry " + std::to_string(i) + " points outside its text block");
        }
    }

    table.indices = AllocArray<std::uint16_t>(table.indexCount);
    table.entries = AllocArray<StringTableEntry>(table.entryCount);
    table.textSize = textEnd - textBegin;
    table.text = AllocBlock(std::size_t{table.textSize} + 1);
    // A null array is accepted when its count is 0. Running out of memory gives an empty table
    // without a fault, since the file itself is not to blame.
    if ((table.indexCount && !table.indices) || (table.entryCount && !table.entries) ||
        !table.text) {
        return StringTable{};
    }
    for (std::uint32_t i = 0; i < table.indexCount; ++i) {
        table.indices[i] = Read16(bytes, HeaderSize + std::size_t{2} * i);
    }
    // Taken from the text offset, so each entry's text is the byte its offset
    // names even when the header leaves a gap after the entries.
    std::memcpy(table.text.get(), bytes.data() + textBegin, table.textSize);
    table.text[table.textSize] = 0;

    // The texts are still the ones the offsets name: a warning only.
    if (table.textOffset != entriesEnd)
        table.faults.push_back(Fault{.kind = FaultKind::Damaged,
                                     .format = "string table",
                                     .file = std::string(path),
                                     .detail = "its text block does not begin right after its entries",
                                     .severity = FaultSeverity::Warning,
                                     .message = FaultMessage::StringTableMismatch});

    const char* block = reinterpret_cast<const char*>(table.text.get());
    for (std::uint32_t i = 0; i < table.entryCount; ++i) {
        const std::size_t at = entriesAt + std::size_t{EntrySize} * i;
        StringTableEntry& entry = table.entries[i];
        entry.used = bytes[at];
        entry.keyOffset = Read32(bytes, at + 7);
        entry.stringOffset = Read32(bytes, at + 11);
        if (entry.used) {
            // File offsets become positions in the copied block: with the text at 59, a key offset
            // of 70 points at text[11]. The pointers are valid only as long as that block lives.
            entry.key = block + (entry.keyOffset - textBegin);
            entry.string = block + (entry.stringOffset - textBegin);
        }
    }
    return table;
}

StringTable LoadStringTable(const GameFileSource& files, std::string_view gamePath) {
    const Result<std::vector<std::uint8_t>> bytes = files.Fetch(gamePath);
    // Any failed fetch ends here, not only a missing file; the reason is dropped.
    if (!bytes) return StringTable{};
    return StringTable::FromBytes(gamePath, *bytes);
}

}  // namespace kq
