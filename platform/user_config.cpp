/*
 * Finds the program's settings folder from the environment and keeps whole numbers there as lines
 * of text. Reading and writing both build their path through SettingsPath, and give up before
 * touching a file when no folder is known. Reading looks for the first usable line of one key,
 * while writing replaces the whole file, so keys left out of the call are lost.
 */
#include "platform/user_config.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace kq {

namespace {

std::string SettingsPath(std::string_view file) {
    const std::string folder = UserConfigFolder();
    return folder.empty() ? folder : folder + "/" + std::string(file);
}

}  // namespace

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/korvane-quillet";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/korvane-quillet";
    return {};
}

std::optional<int> ReadUserSetting(std::string_view file, std::string_view key) {
    const std::string path = SettingsPath(file);
    if (path.empty()) return std::nullopt;
    auto input = InputFile::Open(path);
    if (!input) return std::nullopt;
    // A settings file is a few lines; anything larger is not ours.
    std::vector<std::uint8_t> bytes(4096);
    bytes.resize(input->Read(bytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The size test must precede the index into the line. The '=' test keeps key "width" from
        // matching "widthMax=5".
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        line.remove_prefix(key.size() + 1);
        int value = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must reach the end of the line or a carriage return: "w=12" gives 12, while
        // "w=12px" is passed over and the search goes on.
        if (error == std::errc() && (stop == line.data() + line.size() || *stop == '\r')) return value;
    }
    return std::nullopt;
}

bool WriteUserSettings(std::string_view file, std::initializer_list<std::pair<std::string_view, int>> values) {
    const std::string folder = UserConfigFolder();
    if (folder.empty()) return false;
    MakeDirectories(folder);
    std::string text;
    for (const auto& [key, value] : values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    ReplacingFileWriter writer;
    // Commit runs only when opening and writing have both succeeded.
    return writer.Open(SettingsPath(file)) &&
           writer.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && writer.Commit();
}

}  // namespace kq
