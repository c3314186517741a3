#pragma once
// INI files as the system's profile functions read them: "[section]" lines,
// "key=value" lines below them, section and key names compared without
// regard to case, blanks around names and values dropped, a value in
// matching double quotes taken without them, and lines starting with ';' or
// '#' ignored. Of repeated sections and keys the first counts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

class IniFile {
public:
    // nullopt when the file cannot be read.
    static std::optional<IniFile> Load(const std::string& path);
    static IniFile Parse(std::string_view text);

    // The key names of the section in file order; empty when it is missing.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The key's value; nullopt when the section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
};

}  // namespace kq
