/*
 * Finds the game folder from the environment or, failing that, by reading the install path out of
 * Wine's registry file and turning it into a local path. FindGameFolder runs the steps in order:
 * prefix, registry text, value, mapped path; a step that yields nothing ends the search with
 * nullopt. No step here checks that the folder exists.
 */
#include "platform/game_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/wine_registry.h"

namespace kq {

namespace {

constexpr std::string_view GameKey = "Software\\Blizzard Entertainment\\Diablo II";
constexpr std::string_view InstallPathValue = "InstallPath";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A lone slash stays, so the root does not become an empty path; "/games//" becomes "/games".
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string WinePrefix() {
    std::string prefix = Environment("WINEPREFIX");
    if (!prefix.empty()) return prefix;
    std::string home = Environment("HOME");
    if (home.empty()) {
        // With HOME unset or empty, the user's password entry names the home folder.
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
    }
    return home.empty() ? std::string() : StripTrailingSlashes(home) + "/.wine";
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::optional<InputFile> file = InputFile::Open(path);
    if (!file) return std::nullopt;
    std::optional<std::uint64_t> size = file->Size();
    if (!size) return std::nullopt;
    std::string text(static_cast<std::size_t>(*size), '\0');
    std::size_t got = file->Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    // The read may give fewer bytes than the size promised; the unread tail of zeros is cut off.
    text.resize(got);
    return text;
}

}  // namespace

std::optional<std::string> MapWindowsPath(std::string_view windowsPath, const std::string& winePrefix) {
    // Needs a drive letter and a colon: "\\server\share" and "Games\X" are refused.
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return std::nullopt;
    char drive = windowsPath[0];
    if (drive >= 'A' && drive <= 'Z') drive = static_cast<char>(drive - 'A' + 'a');
    if (drive < 'a' || drive > 'z') return std::nullopt;

    // Wine names the drive links in lower case: dosdevices/c:.
    std::string root = StripTrailingSlashes(winePrefix) + "/dosdevices/" + drive + ":";
    std::string relative = GamePathToRelative(windowsPath.substr(2));
    // Components that do not exist stay as spelled; opening them then fails.
    std::string mapped = ResolveForWriting(root, relative);
    // A final separator in the Windows path survives here; FindGameFolder strips it again.
    if (!relative.empty() && relative.back() == '/') mapped += '/';
    return mapped;
}

std::optional<std::string> FindGameFolder() {
    std::string direct = Environment("QUILLET_GAME_DIR");
    if (!direct.empty()) return StripTrailingSlashes(direct);

    std::string prefix = WinePrefix();
    if (prefix.empty()) return std::nullopt;
    // Wine keeps the current user's branch of the registry in this text file.
    std::optional<std::string> registry = ReadWholeFile(prefix + "/user.reg");
    if (!registry) return std::nullopt;
    std::optional<std::string> installPath = ReadWineRegistryString(*registry, GameKey, InstallPathValue);
    if (!installPath) return std::nullopt;
    std::optional<std::string> folder = MapWindowsPath(*installPath, prefix);
    if (!folder) return std::nullopt;
    return StripTrailingSlashes(*folder);
}

}  // namespace kq
