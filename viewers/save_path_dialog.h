#pragma once
// The save dialog of an export: proposes the viewed file's name in its own
// folder, offers the formats the export writes, and asks before
// overwriting.
#include <optional>
#include <string>
#include <string_view>

namespace kq {

// The filter positions (1-based) of the save dialog.
inline constexpr int GifFilter = 1;
inline constexpr int PcxFilter = 2;
inline constexpr int DccFilter = 3;
inline constexpr int Dc6Filter = 4;
inline constexpr int BmpFilter = 5;
inline constexpr int PngFilter = 6;
inline constexpr int SheetFilter = 7;
inline constexpr int AllFilesFilter = 8;

struct SaveChoice {
    std::string path;
    int filter = 0;  // the filter chosen, 0 when unknown
};

// `defaultName` is made absolute against the current directory; its folder
// opens the dialog (and is remembered for the next call) unless an export
// was saved before, whose folder opens it then; its name without the
// extension is proposed, and the extension (default "gif") picks the
// filter shown first. Nothing when cancelled. The chosen folder is kept
// for the next call and in the user's settings for the next run.
std::optional<SaveChoice> ChooseSavePath(std::string_view title, std::string_view defaultName);

// The folder of the last export (this run's, else the one the settings
// keep), empty when none or it is gone.
std::string LastExportFolder();
// As at the program's start: the settings are read again at the next call.
void ForgetLastExportFolder();

}  // namespace kq
