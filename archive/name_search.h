#pragma once
// Finding files by name across every source at once (the game's archives,
// another MPQ, the mod folder, external lists): a substring, or a pattern
// with '*' and '?', matched without regard to case, '\' and '/' alike.
// The names are folded once when added, so a search is one pass over
// contiguous text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

struct NameMatch {
    std::string_view name;    // as the source gave it
    std::uint32_t source = 0; // index into Sources()
};

class NameIndex {
public:
    // A source and its names; a name it gives twice (in any case, with '/' or
    // '\\') is kept once.
    void AddSource(std::string label, const std::vector<std::string>& names);

    const std::vector<std::string>& Sources() const { return sources_; }
    std::size_t Size() const { return entries_.size(); }

    // Every name the pattern matches, in the order the sources gave them.
    std::vector<NameMatch> Search(std::string_view pattern) const;

private:
    struct Entry {
        std::uint32_t offset, length;  // in names_ and folded_
        std::uint32_t source;
    };
    std::string names_;
    std::string folded_;
    std::vector<Entry> entries_;
    std::vector<std::string> sources_;
};

bool IsWildcardPattern(std::string_view pattern);
// '*' any run of characters, '?' one; the whole name must match. Both texts
// folded already (lower case, '/' as '\').
bool MatchesFoldedWildcard(std::string_view pattern, std::string_view name);
// Lower-case ASCII letters, '/' as '\'.
std::string FoldName(std::string_view name);

}  // namespace kq
