/*
 * Turns a proposed file name into a save dialog request, and the user's answer into a path and a
 * filter number. ChooseSavePath splits the name into folder, bare name and extension, lets a still
 * existing export folder override the name's own, and records the folder of a confirmed path. That
 * record is one static in memory, filled from the user's settings on first use and written back
 * after a confirmed save; a cancelled dialog leaves it as it was.
 */
#include "viewers/save_path_dialog.h"

#include <algorithm>
#include <array>

#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/user_config.h"
#include "platform/window_manager.h"

namespace kq {

namespace {

// Where the save dialog opens when the proposed name has no folder.
std::string& RememberedFolder() {
    static std::string folder = "./";
    return folder;
}

// The folder the last export was saved in: kept while the program runs and,
// in the user's settings, from one run to the next.
constexpr std::string_view SettingsFile = "export";
constexpr std::string_view FolderKey = "folder";

// `read` tells "settings not asked yet" from "asked, and nothing was there", so an empty folder
// does not cause another read.
struct LastFolder {
    bool read = false;
    std::string folder;
};

LastFolder& Last() {
    static LastFolder last;
    return last;
}

}  // namespace

std::string LastExportFolder() {
    LastFolder& last = Last();
    if (!last.read) {
        last.read = true;
        last.folder = ReadUserText(SettingsFile, FolderKey).value_or(std::string());
    }
    // A folder removed since is no place to open in.
    return !last.folder.empty() && IsDirectory(last.folder) ? last.folder : std::string();
}

void ForgetLastExportFolder() { Last() = {}; }

namespace {

void RememberExportFolder(const std::string& chosenPath) {
    const std::size_t slash = chosenPath.rfind('/');
    if (slash == std::string::npos) return;
    LastFolder& last = Last();
    // Marked as read so that the next LastExportFolder keeps this folder instead of asking the
    // settings.
    last.read = true;
    // For "/a.gif" the part before the slash is empty, which would mean "no folder", so the root
    // is kept as "/".
    last.folder = slash == 0 ? "/" : chosenPath.substr(0, slash);
    WriteUserText(SettingsFile, FolderKey, last.folder);
}

int FilterOf(std::string_view extension) {
    // Positions here are the filter constants less one: "dcc" at index 2 gives 3, DccFilter.
    constexpr std::array<std::string_view, 5> Order{"gif", "pcx", "dcc", "dc6", "bmp"};
    for (std::size_t i = 0; i < Order.size(); ++i)
        if (EqualNoCase(extension, Order[i])) return static_cast<int>(i) + 1;
    return BmpFilter;
}

}  // namespace

std::optional<SaveChoice> ChooseSavePath(std::string_view title, std::string_view defaultName) {
    FileDialogRequest request;
    request.title = std::string(title);
    // The list must keep the order of the filter constants, since a filter is known by its
    // position alone; the two *.png entries differ in nothing else a caller could test.
    request.filters = {{"GIF files (*.gif)", "*.gif"},     {"PCX files (*.pcx)", "*.pcx"},
                       {"DCC files (*.dcc)", "*.dcc"},     {"DC6 files (*.dc6)", "*.dc6"},
                       {"BMP files (*.bmp)", "*.bmp"},     {"PNG files (*.png)", "*.png"},
                       {"Sprite sheet (*.png)", "*.png"}, {"All files (*.*)", "*.*"}};
    request.defaultExtension = "gif";
    if (!defaultName.empty()) {
        std::string full(defaultName);
        std::replace(full.begin(), full.end(), '\\', '/');
        if (full.front() != '/') full = WorkingDirectory() + "/" + full;
        std::string name = full;
        if (const std::size_t slash = full.rfind('/'); slash != std::string::npos) {
            RememberedFolder() = slash == 0 ? "/" : full.substr(0, slash);
            name = full.substr(slash + 1);
        }
        // The search starts at the second character, so a leading dot stays part of the name;
        // "tiles.dc6" splits into "tiles" and "dc6".
        if (const std::size_t dot = name.find('.', 1); dot != std::string::npos) {
            request.defaultExtension = name.substr(dot + 1);
            name.resize(dot);
        }
        request.fileName = name;
    }
    // The folder of the last export wins over the viewed file's own.
    const std::string last = LastExportFolder();
    request.initialDirectory = last.empty() ? RememberedFolder() : last;
    request.filterIndex = FilterOf(request.defaultExtension);
    int chosen = 0;
    request.chosenFilterIndex = &chosen;
    std::optional<std::string> path = GetSaveFileName(request);
    if (!path) return std::nullopt;
    RememberExportFolder(*path);
    return SaveChoice{*path, chosen};
}

}  // namespace kq
