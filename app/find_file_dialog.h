#pragma once
// "Find File...": one search over the names of every source at once (the
// game's archives, the other MPQ, the mod folder and the external lists),
// a substring or a wildcard, without regard to case. Enter searches what
// was typed; Enter on a result already found, "Open" or a double click
// opens that file.
#include <optional>
#include <string>
#include <vector>

#include "archive/name_search.h"
#include "ui/dialog_window.h"

namespace kq {

inline constexpr int FindFileTemplate = 7120;
inline constexpr int FindPatternEditId = 1301;
inline constexpr int FindButtonId = 1302;
inline constexpr int FindResultsId = 1303;
inline constexpr int FindCountId = 1304;

void RegisterFindFileResources();

struct FoundFile {
    std::string name;
    std::uint32_t source = 0;  // index into the index's sources
};

class FindFileDialog : public DialogWindow {
public:
    FindFileDialog(Window* parent, const NameIndex& index);

    void OnInitDialog() override;
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override;
    void Search();

    const NameIndex& index;
    std::vector<NameMatch> results;
    std::string searched;  // the text the results are for
    std::optional<FoundFile> chosen;

private:
    bool Open();
};

}  // namespace kq
