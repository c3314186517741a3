/*
 * Turns a relative path into one that reuses spellings already on disk, ignoring ASCII case.
 * ResolveForWriting walks the components and asks ListingOf for each folder, which reads the disk
 * on the first request and answers from listings_ afterwards. Kept listings are not read again, so
 * later changes must come in through Added and Created, with the folder string spelled as in the
 * lookup.
 */
#include "platform/folder_listings.h"

#include <dirent.h>

#include "platform/ascii_case.h"

namespace kq {

namespace {

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = AsciiLower(c);
    return folded;
}

std::string Join(const std::string& directory, std::string_view name) {
    // The empty directory is the working directory; a slash here would make the path absolute.
    if (directory.empty()) return std::string(name);
    std::string joined = directory;
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

}  // namespace

FolderListings::Listing& FolderListings::ListingOf(const std::string& folder) {
    auto [it, fresh] = listings_.try_emplace(folder);
    if (!fresh) return it->second;
    Listing& listing = it->second;
    // A folder that cannot be opened keeps an empty listing and is not tried again.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            listing.names.emplace(name);
            auto [spelling, added] = listing.folded.try_emplace(Folded(name), name);
            // readdir promises no order, so the smallest spelling wins: of "data" and "Data",
            // "Data" is kept whichever comes first.
            if (!added && name < spelling->second) spelling->second = std::string(name);
        }
        ::closedir(dir);
    }
    return listing;
}

void FolderListings::Added(const std::string& folder, std::string_view name) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) return;  // read whole when first asked
    it->second.names.emplace(name);
    auto [spelling, added] = it->second.folded.try_emplace(Folded(name), name);
    if (!added && name < spelling->second) spelling->second = std::string(name);
}

// A listing already held stays as it is.
void FolderListings::Created(const std::string& folder) { listings_.try_emplace(folder); }

std::string FolderListings::ResolveForWriting(const std::string& base, std::string_view relative) {
    std::string current = base;
    bool searching = true;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (part.empty()) continue;
        if (searching) {
            Listing& listing = ListingOf(current);
            if (listing.names.count(std::string(part))) {
                current = Join(current, part);
                continue;
            }
            if (auto found = listing.folded.find(Folded(part)); found != listing.folded.end()) {
                current = Join(current, found->second);
                continue;
            }
            // Below a missing component there is nothing to match, so no further folders are read.
            searching = false;
        }
        current = Join(current, part);
    }
    return current;
}

}  // namespace kq
