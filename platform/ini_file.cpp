/*
 * Reads INI text into a list of sections, each with its entries in file order, and answers lookups
 * by linear search. Load pulls the whole file into memory and hands it to Parse, which works line
 * by line on views and copies only the names and values it keeps. A malformed line is skipped and
 * never fails the parse.
 */
#include "platform/ini_file.h"

#include "platform/ascii_case.h"
#include "platform/files.h"

namespace kq {

namespace {

// The '\r' is dropped only at the end, which is where lines ending in "\r\n" leave it after the
// split at '\n'.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<IniFile> IniFile::Load(const std::string& path) {
    std::optional<InputFile> file = InputFile::Open(path);
    if (!file) return std::nullopt;
    const std::optional<std::uint64_t> size = file->Size();
    if (!size) return std::nullopt;
    std::string text(static_cast<std::size_t>(*size), '\0');
    // Cut to the count Read returns, so a short read leaves no NULs at the end.
    text.resize(file->Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())));
    return Parse(text);
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // Points into sections_, whose growth may move the elements; it stays valid because it is set
    // anew whenever a section is added.
    Section* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[ab]" the bracket is at 3, so 2 characters from index 1 are taken. Without a
            // ']' the rest of the line is the name.
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            current = nullptr;
            // A repeated header reopens the earlier section: new keys join it, and keys it already
            // has keep their first value.
            for (Section& s : ini.sections_)
                if (!current && EqualNoCase(s.name, name)) current = &s;
            if (!current) current = &ini.sections_.emplace_back(Section{std::string(name), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        // The size test keeps a lone quote from serving as both ends. Blanks inside the quotes
        // survive, as trimming came first.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key.empty()) continue;
        bool known = false;
        for (const Entry& e : current->entries) known = known || EqualNoCase(e.key, key);
        if (!known) current->entries.push_back({std::string(key), std::string(value)});
    }
    return ini;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    for (const Section& s : sections_)
        if (EqualNoCase(s.name, section)) return &s;
    return nullptr;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries) names.push_back(e.key);
    return names;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (EqualNoCase(e.key, key)) return e.value;
    return std::nullopt;
}

}  // namespace kq
