#pragma once
// A string table (.tbl) as its keys and texts, in the order of its index
// array: read from a file, built into one, and written as editable text.
//
// The hash part is laid out as the game looks keys up: slot = hash % m,
// then the next slots in turn, at most "longest probe run" of them; an entry
// matches when it is used, its hash equals the key's and its key text does.
//   0   u16  checksum (0)           2  u16  index count n
//   4   u32  entry count m          8  u8   version (0)
//   9   u32  text offset = 21 + 2n + 17m
//   13  u32  longest probe run     17  u32  file size
//   21  n x u16  entry slot of the i-th string
//   ..  m x 17   entries: used u8, index u16, hash u32, key offset u32,
//                text offset u32, text length u16 (with its closing 0)
//   ..  text block: key 0 text 0, per string in index order
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace kq {

struct KeyedString {
    std::string key;
    std::string text;
    bool operator==(const KeyedString&) const = default;
};

// The game's hash of a key, before it is taken modulo the table size.
std::uint32_t StringKeyHash(std::string_view key);

// Every string the index array names, in its order. Counts and offsets are
// checked against the bytes; a key or text must end inside the file.
Result<std::vector<KeyedString>> ReadKeyedStrings(std::string_view name, std::span<const std::uint8_t> bytes);

// A table of the strings, with a hash part of 2n + 1 entries. More strings
// than the 16-bit index count holds, or text over 65 534 bytes, is refused.
Result<std::vector<std::uint8_t>> BuildStringTable(std::string_view name, std::span<const KeyedString> strings);

// The slot a key is found in, looked up as the game does; -1 when absent.
std::int64_t FindStringSlot(std::span<const std::uint8_t> table, std::string_view key);

// One line per string, "KEY<TAB>TEXT\n". A backslash, tab, carriage return,
// line feed and a colour code (the bytes 0xFF 'c') are written as \\ \t \r
// \n and \c, other control bytes and a lone 0xFF as \xHH, so any text
// survives a round trip and colour codes and line breaks stay visible.
std::string EscapeTableText(std::string_view text);
std::string FormatKeyedStrings(std::span<const KeyedString> strings);

// The reverse; a line without a tab or with a broken escape is refused,
// naming the line.
Result<std::vector<KeyedString>> ParseKeyedStrings(std::string_view name, std::string_view text);

}  // namespace kq
