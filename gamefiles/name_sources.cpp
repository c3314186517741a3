/*
 * Gathers file names from an archive's own list, an external list file or a folder on disk. Names
 * from either list pass through HeldOf, which keeps those the slot really holds; folder names are
 * taken as found.
 */
#include "gamefiles/name_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/list_file.h"
#include "gamefiles/locator.h"
#include "platform/memory.h"

namespace kq {

namespace {

// Passes noLocal as 1, so a file in the local folder cannot vouch for a name the archive lacks.
std::vector<std::string> HeldOf(std::span<const std::uint8_t> list, ArchiveSlot slot) {
    std::vector<std::string> held;
    for (std::string& name : SplitListFile(list, {.acceptUnterminatedLastLine = true}))
        if (GameFileExists(name, slot, 1) == 1) held.push_back(std::move(name));
    return held;
}

}  // namespace

std::vector<std::string> ListedNamesHeld(ArchiveSlot slot) {
    std::uint32_t size = 0;
    MemBlock list{LoadGameFile("(listfile)", &size, slot, 1)};
    if (!list) return {};
    return HeldOf({list.get(), size}, slot);
}

std::vector<std::string> ExternalNamesHeld(const std::string& listPath, ArchiveSlot slot) {
    std::ifstream in(listPath, std::ios::binary);
    if (!in) return {};
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return HeldOf(bytes, slot);
}

std::vector<std::string> LocalFileNames(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    const fs::path base = folder.empty() ? fs::current_path(error) : fs::path(folder);
    fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // An entry that cannot be queried is skipped; the next increment overwrites `error`, so
        // only a failed step ends the walk, keeping the names so far.
        if (!it->is_regular_file(error)) continue;
        std::string name = it->path().lexically_relative(base).generic_string();
        // A backslash in a file's own name would read as a folder.
        if (name.empty() || name.find('\\') != std::string::npos) continue;
        // Game paths use backslashes: "data/x.txt" becomes "data\x.txt".
        std::replace(name.begin(), name.end(), '/', '\\');
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace kq
