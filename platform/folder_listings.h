#pragma once
// Case-blind lookups of paths below a folder, each folder's listing read
// once and then kept: a batch that writes thousands of files into a mod
// folder made on Windows asks the system for every folder once, not for
// every component of every file.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kq {

class FolderListings {
public:
    // As ResolveForWriting (platform/game_paths.h): leading components that
    // exist in some spelling keep the spelling found, the rest as given.
    std::string ResolveForWriting(const std::string& base, std::string_view relative);
    // `name` now exists in `folder` (made by the caller).
    void Added(const std::string& folder, std::string_view name);
    // `folder` was just made, so it holds nothing yet.
    void Created(const std::string& folder);

private:
    struct Listing {
        std::unordered_set<std::string> names;
        // Lower-case name -> the first spelling in sorted order.
        std::unordered_map<std::string, std::string> folded;
    };
    Listing& ListingOf(const std::string& folder);

    std::unordered_map<std::string, Listing> listings_;
};

}  // namespace kq
