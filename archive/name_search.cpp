/*
 * Searches the names of many sources held in two long strings, one as given and one folded.
 * Folding keeps each byte in its place, so one offset and length fit both. AddSource extends the
 * strings and entries_ in step; Search looks through the folded text and returns views into the
 * other, which a later AddSource can invalidate.
 */
#include "archive/name_search.h"

#include <functional>
#include <unordered_set>

#include "platform/ascii_case.h"

namespace kq {

std::string FoldName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = c == '/' ? '\\' : AsciiLower(c);
    return out;
}

bool IsWildcardPattern(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// On a mismatch the last star takes one more character and matching resumes after it: "*ab" on
// "aab" fails at the second 'a', restarts there and matches.
bool MatchesFoldedWildcard(std::string_view pattern, std::string_view name) {
    // Iterative, with one remembered star: linear in practice.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void NameIndex::AddSource(std::string label, const std::vector<std::string>& names) {
    const auto source = static_cast<std::uint32_t>(sources_.size());
    sources_.push_back(std::move(label));
    // Lives for one call, so a name that two sources give is kept for both.
    std::unordered_set<std::string> seen;
    seen.reserve(names.size());
    for (const std::string& name : names) {
        std::string folded = FoldName(name);
        if (name.empty() || !seen.insert(folded).second) continue;
        entries_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()), source});
        names_ += name;
        folded_ += folded;
    }
}

std::vector<NameMatch> NameIndex::Search(std::string_view pattern) const {
    std::vector<NameMatch> out;
    const std::string folded = FoldName(pattern);
    if (folded.empty()) return out;
    const std::string_view all(folded_);
    auto match = [&](const Entry& e) {
        out.push_back({std::string_view(names_).substr(e.offset, e.length), e.source});
    };
    if (IsWildcardPattern(folded)) {
        for (const Entry& e : entries_)
            if (MatchesFoldedWildcard(folded, all.substr(e.offset, e.length))) match(e);
        return out;
    }
    // One search through all the folded names together; a hit is kept
    // when it lies inside one name, and the search goes on after that name.
    const std::boyer_moore_horspool_searcher searcher(folded.begin(), folded.end());
    std::size_t entry = 0;
    auto from = all.begin();
    while (entry < entries_.size()) {
        const auto hit = std::search(from, all.end(), searcher);
        if (hit == all.end()) break;
        const auto at = static_cast<std::uint32_t>(hit - all.begin());
        // The name holding the hit's first byte: names are in offset order.
        while (entry < entries_.size() && entries_[entry].offset + entries_[entry].length <= at) ++entry;
        if (entry == entries_.size()) break;
        const Entry& e = entries_[entry];
        // Names lie end to end without a separator, so a hit can cross a border: with "abc" and
        // "def", "cd" is found at 2 and ends at 4, past the first name's end at 3.
        if (at + folded.size() <= e.offset + e.length) {
            match(e);
            from = all.begin() + e.offset + e.length;
            ++entry;
        } else {
            // Moves by one only, as the next hit may overlap this one: with "ba" and "aa", "aa" is
            // found at 1 across the border, then at 2 inside the second name.
            from = hit + 1;  // spans two names
        }
    }
    return out;
}

}  // namespace kq
