#pragma once
// The user's configuration folder for the program, as the desktop's base
// directory convention names it: $XDG_CONFIG_HOME/korvane-quillet, or
// $HOME/.config/korvane-quillet when XDG_CONFIG_HOME is unset or not an
// absolute path. Empty when neither variable gives a folder.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kq {

std::string UserConfigFolder();

// A number kept under `key` in a settings file of the folder: lines
// "key=value"; other lines are ignored.
std::optional<int> ReadUserSetting(std::string_view file, std::string_view key);
// Writes the file anew with the pairs given (the folder is made when
// missing); false when it cannot be written.
bool WriteUserSettings(std::string_view file, std::initializer_list<std::pair<std::string_view, int>> values);

// A text (a folder's path) kept under `key` in a settings file of the folder.
std::optional<std::string> ReadUserText(std::string_view file, std::string_view key);
// Sets `key` to `value` in the file, keeping its other lines; false when it
// cannot be written or the value holds a line end.
bool WriteUserText(std::string_view file, std::string_view key, std::string_view value);

}  // namespace kq
