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
// opens the dialog (and is remembered for the next call), its name without
// the extension is proposed, and the extension (default "gif") picks the
// filter shown first. Nothing when cancelled.
std::optional<SaveChoice> ChooseSavePath(std::string_view title, std::string_view defaultName);

}  // namespace kq
