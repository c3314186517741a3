/*
 * Turns backslash-separated names into paths below a local folder and matches them against a disk
 * that may spell them in another case. A caller first runs CheckGamePath, then GamePathToRelative,
 * then one of the two resolvers. That order matters, because the resolvers split only at '/' and
 * do not test for ".." themselves. Both resolvers go down one component at a time through
 * FindEntry and Join, and an empty directory string stands for the working directory throughout.
 */
#include "platform/game_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/ascii_case.h"

namespace kq {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Splits on '/' and drops empty components, so "a//b/" walks as "a", "b".
std::vector<std::string_view> SplitComponents(std::string_view relative) {
    // The parts are views into the caller's text, so that text must outlive the returned vector.
    std::vector<std::string_view> parts;
    while (!relative.empty()) {
        std::size_t slash = relative.find('/');
        std::string_view part = relative.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        // The last component has no slash after it. Without this break npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return parts;
}

std::string Join(const std::string& directory, std::string_view name) {
    // An empty directory must not get a slash: "/" + name would point at the root instead of the
    // working directory.
    if (directory.empty()) return std::string(name);
    std::string joined = directory;
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

bool EntryExists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link counts as an entry even when its target is
    // missing.
    return ::lstat(path.c_str(), &info) == 0;
}

// The spelling of `name` inside `directory` as it is on disk: the exact
// spelling when present, else the first case-insensitive match in sorted
// order so that the choice does not depend on directory order.
std::optional<std::string> FindEntry(const std::string& directory, std::string_view name) {
    std::string exact = Join(directory, name);
    if (EntryExists(exact)) return std::string(name);

    // A directory that is missing, unreadable or really a plain file ends here as "no match".
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!EqualNoCase(candidate, name)) continue;
        // Copied, since the next readdir may overwrite d_name. For "data" with both "Data" and
        // "DATA" on disk, "DATA" wins because 'A' sorts before 'a'.
        if (!best || candidate < *best) best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

}  // namespace

GamePathProblem CheckGamePath(std::string_view gamePath) {
    if (gamePath.empty()) return GamePathProblem::Empty;
    // The file system stops reading a name at a NUL, so whatever follows it
    // would escape every check below.
    if (gamePath.find('\0') != std::string_view::npos) return GamePathProblem::EmbeddedNul;
    if (IsSeparator(gamePath[0])) return GamePathProblem::Absolute;
    if (gamePath.size() >= 2 && IsAsciiLetter(gamePath[0]) && gamePath[1] == ':')
        return GamePathProblem::DriveLetter;

    std::size_t start = 0;
    // After a trailing separator start equals the size, and substr still gives an empty part
    // there; one further and it would throw. For "a\" the starts are 0 and 2, then 3 ends the
    // loop.
    while (start <= gamePath.size()) {
        std::size_t end = start;
        while (end < gamePath.size() && !IsSeparator(gamePath[end])) ++end;
        // The whole component is compared, so names such as "a..b" or "..." pass.
        if (gamePath.substr(start, end - start) == "..") return GamePathProblem::ParentComponent;
        start = end + 1;
    }
    return GamePathProblem::None;
}

std::string DescribeUnsafeGamePath(std::string_view gamePath, GamePathProblem problem) {
    if (problem == GamePathProblem::None) return {};
    if (problem == GamePathProblem::Empty) return "Refused an empty game path: it names no file in the local folder.";

    std::string shown;
    for (char c : gamePath) {
        if (c == '\0') shown += "\\0";
        else shown += c;
    }
    const char* reason = "";
    switch (problem) {
    case GamePathProblem::Absolute: reason = "it is an absolute path"; break;
    case GamePathProblem::DriveLetter: reason = "it starts with a drive letter"; break;
    case GamePathProblem::ParentComponent: reason = "it has a \"..\" component"; break;
    case GamePathProblem::EmbeddedNul: reason = "it holds a NUL character"; break;
    // Both were answered before the switch and stand here only to keep it complete.
    case GamePathProblem::None:
    case GamePathProblem::Empty: break;
    }
    return "Refused the game path \"" + shown + "\": it would leave the local folder (" + reason + ").";
}

std::string GamePathToRelative(std::string_view gamePath) {
    std::string relative(gamePath);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

std::optional<std::string> ResolveExisting(const std::string& base, std::string_view relative) {
    std::string current = base;
    for (std::string_view part : SplitComponents(relative)) {
        std::optional<std::string> found = FindEntry(current, part);
        if (!found) return std::nullopt;
        current = Join(current, *found);
    }
    // Appended rather than assigned: GCC 12 warns (-Wrestrict, wrongly) about
    // assigning a literal to a string that may have held anything.
    if (current.empty()) current.push_back('.');
    // Needed when `relative` has no components: the loop then never ran, and nothing has yet shown
    // that the base exists.
    if (!EntryExists(current)) return std::nullopt;
    return current;
}

std::string ResolveForWriting(const std::string& base, std::string_view relative) {
    std::string current = base;
    // Below a missing component nothing can exist, so the search stops at the first miss. With
    // only "/g/Data" on disk, "data/new/a.txt" below "/g" becomes "/g/Data/new/a.txt". No
    // directory is created here.
    bool searching = true;
    for (std::string_view part : SplitComponents(relative)) {
        if (searching) {
            if (std::optional<std::string> found = FindEntry(current, part)) {
                current = Join(current, *found);
                continue;
            }
            searching = false;
        }
        current = Join(current, part);
    }
    return current;
}

}  // namespace kq
