/*
 * Stores small per-user settings as "key=value" text files in one configuration folder. The
 * readers answer nullopt when the folder, file or key is not found; the writers build the whole
 * text in memory before passing it to ReplacingFileWriter. WriteUserSettings replaces the file
 * with just the values it is given, while WriteUserText reads the existing lines back and changes
 * one key, so a text kept in the same file does not survive a later WriteUserSettings.
 */
#include "platform/user_config.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kq {

namespace {

std::string SettingsPath(std::string_view file) {
    // An empty folder is passed on as an empty path, which the readers test for; adding the file
    // name would turn it into a path at the root.
    const std::string folder = UserConfigFolder();
    return folder.empty() ? folder : folder + "/" + std::string(file);
}

// The "key=value" lines of a settings file, in order; other lines are left out.
std::vector<std::pair<std::string, std::string>> ReadLines(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> lines;
    auto input = InputFile::Open(path);
    if (!input) return lines;
    // A settings file is a few lines; anything larger is not ours.
    std::vector<std::uint8_t> bytes(16384);
    bytes.resize(input->Read(bytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; `start` then lies past it and
        // the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        // Only the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c".
        if (eq == std::string_view::npos || eq == 0) continue;
        lines.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return lines;
}

}  // namespace

std::string UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG rules ask, and HOME is tried next; otherwise the
    // folder would depend on the working directory.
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
        // The '=' must follow the key directly, so "size" does not match "sizes=3". The length
        // test comes first to keep the index inside the line.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        line.remove_prefix(key.size() + 1);
        int value = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must fill the line, apart from a carriage return: "12\r" gives 12, while
        // "12px" or a value too large for int is passed over and the search goes on to later
        // lines.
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
    // The steps stop at the first failure, so Commit is not reached after a failed write.
    return writer.Open(SettingsPath(file)) &&
           writer.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && writer.Commit();
}

std::optional<std::string> ReadUserText(std::string_view file, std::string_view key) {
    const std::string path = SettingsPath(file);
    if (path.empty()) return std::nullopt;
    // With duplicate keys the first line wins.
    for (const auto& [name, value] : ReadLines(path))
        if (name == key) return value;
    return std::nullopt;
}

bool WriteUserText(std::string_view file, std::string_view key, std::string_view value) {
    const std::string folder = UserConfigFolder();
    // A line break in the value would end its line early, and the rest could be read back as
    // another key.
    if (folder.empty() || value.find_first_of("\r\n") != std::string_view::npos) return false;
    MakeDirectories(folder);
    std::string text;
    bool replaced = false;
    for (const auto& [name, old] : ReadLines(SettingsPath(file))) {
        const bool ours = name == key;
        // Settings keep their order: with "a=1" and "b=2" in the file, writing 5 to "b" gives
        // "a=1" and "b=5". A key present twice gets the new value in both places.
        text += name + "=" + (ours ? std::string(value) : old) + "\n";
        replaced = replaced || ours;
    }
    // A new key goes at the end. This also serves a file that does not exist yet, for which
    // ReadLines gives no lines.
    if (!replaced) text += std::string(key) + "=" + std::string(value) + "\n";
    ReplacingFileWriter writer;
    return writer.Open(SettingsPath(file)) &&
           writer.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && writer.Commit();
}

}  // namespace kq
