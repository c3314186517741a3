#pragma once
// Comparing names without regard to letter case, as game paths, extensions,
// class names and list entries are compared: ASCII letters only, byte by byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kq {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Whether `needle` stands somewhere in `haystack`, letters without regard
// to case; an empty needle stands everywhere.
constexpr bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at)
        if (EqualNoCase(haystack.substr(at, needle.size()), needle)) return true;
    return false;
}

// Ordered by the lower-case bytes (as unsigned).
constexpr bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
    });
}

// Hashing and equality for unordered containers of such names.
struct HashNoCase {
    std::size_t operator()(std::string_view s) const {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : s) h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
struct EqualToNoCase {
    bool operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }
};

}  // namespace kq
