#pragma once
// "Add to Archive": the name a file is to have in the archive, proposed and
// open to change before anything is written.
#include <string>

#include "ui/dialog_window.h"

namespace kq {

inline constexpr int ArchiveNameTemplate = 7121;
inline constexpr int ArchiveNameEditId = 1311;
inline constexpr int ArchiveNameFileId = 1312;

void RegisterArchiveNameResources();

class ArchiveNameDialog : public DialogWindow {
public:
    // `file` is the file on disk, `name` the game path proposed for it.
    ArchiveNameDialog(Window* parent, std::string file, std::string name);
    void OnInitDialog() override;
    void OnOK() override;

    std::string file;
    std::string name;  // what was typed, once OK ends the dialog
};

}  // namespace kq
