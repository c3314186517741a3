/*
 * Converts string tables between their binary form, a list of key and text pairs, and lines of
 * editable text. The list is the meeting point: ReadKeyedStrings and ParseKeyedStrings produce it,
 * BuildStringTable and FormatKeyedStrings consume it. The functions share no state, and the
 * readers stop at the first fault instead of returning a partial list. StringKeyHash ties building
 * to lookup: BuildStringTable places entries by it and stores the longest probe run, which
 * FindStringSlot then uses as its search limit.
 */
#include "archive/keyed_strings.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"

namespace kq {

namespace {

constexpr std::size_t HeaderSize = 21;
constexpr std::size_t EntrySize = 17;

Fault Damaged(std::string_view name, std::string detail) {
    return Fault{FaultKind::Damaged, "string table", std::string(name), std::move(detail)};
}

// The text from `offset` up to its closing 0, which must lie in the file.
bool TextAt(std::span<const std::uint8_t> bytes, std::uint32_t offset, std::string& out) {
    // Checked before the iterator is formed, since begin() + offset past the end would be
    // undefined. An offset that lands on a 0 byte is valid and gives an empty string.
    if (offset >= bytes.size()) return false;
    const auto begin = bytes.begin() + offset;
    const auto end = std::find(begin, bytes.end(), 0);
    if (end == bytes.end()) return false;
    out.assign(begin, end);
    return true;
}

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) { StoreLe32(out.data() + at, v); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Shifts in four bits per byte and folds whatever reaches the top four bits back into bits 4 to 7,
// so the result stays below 2^28. "AB" gives 0x41, then 0x410 + 0x42 = 0x452; an empty key gives
// 0. The unsigned char matters: bytes from 0x80 up must add 128 to 255, not a negative value.
std::uint32_t StringKeyHash(std::string_view key) {
    std::uint32_t hash = 0;
    for (unsigned char c : key) {
        hash = (hash << 4) + c;
        const std::uint32_t top = hash & 0xF0000000u;
        if (top) hash = (hash & 0x0FFFFFFFu) ^ (top >> 24);
    }
    return hash;
}

Result<std::vector<KeyedString>> ReadKeyedStrings(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HeaderSize) return Damaged(name, "it is shorter than its header");
    const std::uint32_t n = LoadLe16(bytes.data() + 2);
    // Held in 64 bits because 17 times a 32-bit count can exceed 32 bits, and a wrapped product
    // would pass the size check below.
    const std::uint64_t m = LoadLe32(bytes.data() + 4);
    const std::uint64_t entriesAt = HeaderSize + 2ull * n;
    if (entriesAt + EntrySize * m > bytes.size())
        return Damaged(name, "its index and entry arrays run past the end of the file");
    std::vector<KeyedString> strings(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t slot = LoadLe16(bytes.data() + HeaderSize + 2 * i);
        // Also covers a table with no entries, where no slot number is valid. Two strings may name
        // the same entry; it is then returned twice.
        if (slot >= m) return Damaged(name, FaultDetail("string %u names entry %u of %llu", i, slot,
                                                        static_cast<unsigned long long>(m)));
        const std::uint8_t* entry = bytes.data() + entriesAt + EntrySize * slot;
        // The entry's used byte, hash and text length are not consulted here: the closing 0 alone
        // decides where a string ends.
        if (!TextAt(bytes, LoadLe32(entry + 7), strings[i].key) ||
            !TextAt(bytes, LoadLe32(entry + 11), strings[i].text))
            return Damaged(name, FaultDetail("string %u points outside the file", i));
    }
    return strings;
}

Result<std::vector<std::uint8_t>> BuildStringTable(std::string_view name, std::span<const KeyedString> strings) {
    const std::size_t n = strings.size();
    if (n > 0xFFFF)
        return Fault{FaultKind::BadInput, "", std::string(name),
                     FaultDetail("%zu strings are more than a string table holds (65 535)", n)};
    // More than twice as many slots as strings, so the probe loop below always meets a free one.
    // With no strings it is still 1, which keeps the modulo in FindStringSlot defined.
    const std::size_t m = 2 * n + 1;
    const std::size_t textOffset = HeaderSize + 2 * n + EntrySize * m;
    std::size_t size = textOffset;
    for (std::size_t i = 0; i < n; ++i) {
        // The entry's 16-bit length counts the closing 0, hence the + 1.
        if (strings[i].text.size() + 1 > 0xFFFF)
            return Fault{FaultKind::BadInput, "", std::string(name),
                         FaultDetail("the text of %s is longer than 65 534 bytes", strings[i].key.c_str())};
        // A 0 inside a string would end it early when TextAt reads it back.
        for (const std::string* s : {&strings[i].key, &strings[i].text})
            if (s->find('\0') != std::string::npos)
                return Fault{FaultKind::BadInput, "", std::string(name),
                             FaultDetail("string %zu holds a NUL byte", i)};
        size += strings[i].key.size() + strings[i].text.size() + 2;
    }
    // Text offsets and the file size are stored in 32-bit fields.
    if (size > 0xFFFFFFFFu)
        return Fault{FaultKind::BadInput, "", std::string(name), "the strings are too large for one table"};

    // The zero fill is relied on: it supplies the closing 0 of each string, the checksum and
    // version fields, and the cleared used byte of the slots left free.
    std::vector<std::uint8_t> out(size, 0);
    std::vector<bool> taken(m, false);
    std::uint32_t longestRun = 0;
    std::size_t text = textOffset;
    for (std::size_t i = 0; i < n; ++i) {
        const KeyedString& s = strings[i];
        const std::uint32_t hash = StringKeyHash(s.key);
        std::size_t slot = hash % m;
        // Counts the slots looked at, the final one included. With two strings m is 5: "A" hashes
        // to 65 and takes slot 0 with a run of 1, "F" hashes to 70, finds slot 0 taken and goes to
        // slot 1 with a run of 2. A repeated key gets its own later slot, so lookup finds the
        // first one.
        std::uint32_t run = 1;
        for (; taken[slot]; ++run) slot = (slot + 1) % m;
        taken[slot] = true;
        longestRun = std::max(longestRun, run);

        Put16(out, HeaderSize + 2 * i, static_cast<std::uint32_t>(slot));
        const std::size_t entry = HeaderSize + 2 * n + EntrySize * slot;
        out[entry] = 1;
        Put16(out, entry + 1, static_cast<std::uint32_t>(i));
        Put32(out, entry + 3, hash);
        Put32(out, entry + 7, static_cast<std::uint32_t>(text));
        std::copy(s.key.begin(), s.key.end(), out.begin() + static_cast<std::ptrdiff_t>(text));
        text += s.key.size() + 1;
        Put32(out, entry + 11, static_cast<std::uint32_t>(text));
        Put16(out, entry + 15, static_cast<std::uint32_t>(s.text.size() + 1));
        std::copy(s.text.begin(), s.text.end(), out.begin() + static_cast<std::ptrdiff_t>(text));
        text += s.text.size() + 1;
    }
    // The header comes last because the longest run is known only once every string is placed.
    Put16(out, 2, static_cast<std::uint32_t>(n));
    Put32(out, 4, static_cast<std::uint32_t>(m));
    Put32(out, 9, static_cast<std::uint32_t>(textOffset));
    Put32(out, 13, longestRun);
    Put32(out, 17, static_cast<std::uint32_t>(out.size()));
    return out;
}

std::int64_t FindStringSlot(std::span<const std::uint8_t> table, std::string_view key) {
    if (table.size() < HeaderSize) return -1;
    const std::uint64_t n = LoadLe16(table.data() + 2);
    const std::uint64_t m = LoadLe32(table.data() + 4);
    const std::uint32_t probes = LoadLe32(table.data() + 13);
    const std::uint64_t entriesAt = HeaderSize + 2 * n;
    // Must precede the modulo below, which would divide by zero on an empty table.
    if (m == 0 || entriesAt + EntrySize * m > table.size()) return -1;
    const std::uint32_t hash = StringKeyHash(key);
    std::uint64_t slot = hash % m;
    std::string found;
    // Limiting by m as well keeps a huge stored run from circling the table again. A free slot
    // doesn't end the search, it is merely passed over.
    for (std::uint32_t i = 0; i < probes && i < m; ++i, slot = (slot + 1) % m) {
        const std::uint8_t* entry = table.data() + entriesAt + EntrySize * slot;
        // The stored hash is compared first, so key text is copied out only for likely matches.
        if (entry[0] && LoadLe32(entry + 3) == hash && TextAt(table, LoadLe32(entry + 7), found) && found == key)
            return static_cast<std::int64_t>(slot);
    }
    return -1;
}

std::string EscapeTableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                // Tested before the lone 0xFF case, which would otherwise split the pair: FF 63 31
                // becomes \c1, while an FF at the end becomes \xFF. Bytes 0x80 to 0xFE pass
                // through unchanged.
                if (c == 0xFF && i + 1 < text.size() && text[i + 1] == 'c') {
                    out += "\\c";  // a colour code, its digit after it
                    ++i;
                } else if (c < 0x20 || c == 0x7F || c == 0xFF) {
                    out += FaultDetail("\\x%02X", c);
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string FormatKeyedStrings(std::span<const KeyedString> strings) {
    std::string out;
    // Escaping leaves no raw tab or line feed in either field, so the separators added here are
    // the only ones in the line.
    for (const KeyedString& s : strings) out += EscapeTableText(s.key) + '\t' + EscapeTableText(s.text) + '\n';
    return out;
}

Result<std::vector<KeyedString>> ParseKeyedStrings(std::string_view name, std::string_view text) {
    std::vector<KeyedString> strings;
    std::size_t lineNumber = 0;
    auto refuse = [&](const char* why) {
        return Fault{FaultKind::BadInput, "", std::string(name), FaultDetail("line %zu %s", lineNumber, why)};
    };
    auto unescape = [](std::string_view field, std::string& out) {
        out.clear();
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] != '\\') {
                out += field[i];
                continue;
            }
            // A backslash with nothing after it is refused.
            if (++i == field.size()) return false;
            switch (field[i]) {
                case '\\': out += '\\'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'n': out += '\n'; break;
                // Two literals, because in one the c would be read as a further hex digit.
                case 'c': out += "\xFF" "c"; break;
                case 'x': {
                    // Both digits must lie within the field, i being at the x. \x1B gives 1 * 16 +
                    // 11 = 27; \x00 is refused below, as a table string can't hold a 0.
                    if (i + 2 >= field.size()) return false;
                    const int hi = HexDigit(field[i + 1]);
                    const int lo = HexDigit(field[i + 2]);
                    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
                    out += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: return false;
            }
        }
        return true;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // Without a line feed, end is npos and the rest of the text is the line, so the last line
        // needs no terminator.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a raw carriage return is dropped; one that belongs to the text is spelled \r and is
        // still escaped at this point.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        const std::size_t tab = line.find('\t');
        // Blank lines are refused here too. Only the first tab divides the line; later raw tabs
        // stay in the text.
        if (tab == std::string_view::npos) return refuse("has no tab between key and text");
        KeyedString s;
        if (!unescape(line.substr(0, tab), s.key) || !unescape(line.substr(tab + 1), s.text))
            return refuse("holds an escape other than \\\\ \\t \\r \\n \\c or \\xHH");
        strings.push_back(std::move(s));
    }
    return strings;
}

}  // namespace kq
