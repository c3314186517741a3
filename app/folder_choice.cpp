/*
 * Finds, checks, chooses and remembers the game folder and the mod folder. Both are kept under
 * their own keys in one user file, and a remembered path counts only while it still names a
 * folder. ChooseGameFolder repeats ChooseFolder until GameFolderProblem has no objection.
 * UseModFolder changes the working directory of the whole process, so relative paths resolve there
 * afterwards.
 */
#include "app/folder_choice.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/game_folder.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"
#include "platform/user_config.h"
#include "platform/window_manager.h"

namespace kq {

namespace {

bool IsFolder(const std::string& path) {
    // Given an error code, is_directory answers false for a path it cannot examine instead of
    // throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::optional<std::string> RememberedFolder(std::string_view key) {
    std::optional<std::string> folder = ReadUserText(FoldersFile, key);
    if (!folder || !IsFolder(*folder)) return std::nullopt;
    return folder;
}

bool RememberFolder(std::string_view key, const std::string& folder) {
    std::error_code error;
    // Stored absolute, since a relative path would mean another folder once the working directory
    // changes.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return WriteUserText(FoldersFile, key, error ? folder : absolute.lexically_normal().string());
}

// The reason is a clause without a full stop because ChooseGameFolder sets it inside its own
// sentence.
std::string GameFolderProblem(const std::string& folder) {
    if (!IsFolder(folder)) return "it is not a folder";
    const bool data = ResolveExisting(folder, "d2data.mpq").has_value();
    const bool chars = ResolveExisting(folder, "d2char.mpq").has_value();
    if (!data && !chars) return "it holds neither d2data.mpq nor d2char.mpq";
    if (!data) return "it holds no d2data.mpq";
    if (!chars) return "it holds no d2char.mpq";
    return {};
}

std::optional<std::string> LookForGameFolder() {
    const char* direct = std::getenv("QUILLET_GAME_DIR");
    // A non-empty variable bypasses the remembered folder; an empty one does not.
    if (direct && *direct) return FindGameFolder();
    if (auto remembered = RememberedFolder(GameFolderKey)) return remembered;
    return FindGameFolder();
}

std::optional<std::string> ChooseFolder(Hwnd owner, const std::string& title, const std::string& initial) {
    FileDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.chooseFolder = true;
    request.initialDirectory = initial;
    return GetOpenFileName(request);
}

std::optional<std::string> ChooseGameFolder(Hwnd owner) {
    std::string initial = RememberedFolder(GameFolderKey).value_or(WorkingDirectory());
    while (std::optional<std::string> folder = ChooseFolder(owner, "Game Folder", initial)) {
        const std::string problem = GameFolderProblem(*folder);
        if (problem.empty()) {
            RememberFolder(GameFolderKey, *folder);
            return folder;
        }
        ShowMessage(*folder + " cannot be the game folder: " + problem + ".", "Error", MessageIcon::Warning);
        // The next chooser starts from the refused folder, so a near miss is quickly corrected.
        initial = *folder;
    }
    return std::nullopt;
}

bool UseModFolder(const std::string& folder) {
    if (!IsFolder(folder) || ::chdir(folder.c_str()) != 0) return false;
    // Read after the change on purpose: a relative "mods" passed on here would be resolved against
    // the new directory and stored as mods/mods.
    RememberFolder(ModFolderKey, WorkingDirectory());
    return true;
}

}  // namespace kq
