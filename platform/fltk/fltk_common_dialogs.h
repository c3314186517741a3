#pragma once
// The open, save and colour dialogs, shown with FLTK's own choosers.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_manager.h"

namespace kq {

std::optional<std::string> ChooseFileToOpen(const FileDialogRequest& request);
// Asks before replacing a file; a name typed without an extension gets the
// request's default one.
std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request);
std::optional<ColorRef> ChooseColorWithFltk(ColorRef initial);

// The request's filters in FLTK's form: one "label<TAB>pattern" line
// each, several patterns joined as "{a,b}", "*.*" meaning every file (FLTK
// matches without regard to case, as game files need).
std::string FltkFilterText(const std::vector<std::pair<std::string, std::string>>& filters);

// A path as the request gives it (backslashes allowed) as a local one.
std::string LocalDialogPath(std::string_view path);

}  // namespace kq
