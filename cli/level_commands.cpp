/*
 * Turns the level commands' extra options into checked values, matches a file name against the
 * ending a command takes, and fills a LevelState from the open archives. ExtraNumber gets its text
 * from ExtraText. Faults are reported on the spot, so a caller that gets nullopt or false need not
 * report them again.
 */
#include "cli/fault_report.h"
#include "cli/level_commands.h"

#include <charconv>
#include <cstdio>

#include "gamefiles/locator_file_source.h"
#include "archive/text_table.h"
#include "level/level_tables.h"
#include "platform/fault_text.h"
#include "platform/ascii_case.h"

namespace kq::cli {

std::optional<std::string_view> ExtraText(const SpriteCommandLine& line, std::string_view option) {
    std::optional<std::string_view> value;
    // There is no break, so the last matching entry wins: entries 1 and then 5 give 5.
    for (const auto& [name, text] : line.extra)
        if (name == option) value = text;
    return value;
}

std::optional<long> ExtraNumber(std::string_view command, const SpriteCommandLine& line, std::string_view option,
                                long minimum, long fallback, int& status) {
    const auto text = ExtraText(line, option);
    if (!text) return fallback;
    long value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Refuses an overflowing number, trailing text (12x stops at the x), an empty text and a value
    // below the minimum. The fallback above is returned without this check.
    if (ec != std::errc() || end != text->data() + text->size() || value < minimum) {
        status = UsageError(command, std::string(option) + " needs a number from " + std::to_string(minimum));
        return std::nullopt;
    }
    return value;
}

bool IsOfKind(std::string_view command, const std::string& name, std::string_view ending, const char* what) {
    // The lengths are compared first because the subtraction is unsigned and would wrap for a name
    // shorter than the ending.
    if (name.size() >= ending.size() && EqualNoCase(std::string_view(name).substr(name.size() - ending.size()), ending))
        return true;
    // "a DT1 tile set": the format is its upper-case ending.
    std::string format(ending.substr(1));
    for (char& c : format) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    ReportFault(command, Fault{FaultKind::NotThisKind, format, name,
                               "its name does not end in " + std::string(ending) + ", as " + what + "'s does"});
    return false;
}

LevelTables::LevelTables(std::string_view command, const SpriteSource& source) {
    if (!source.HasArchives()) return;
    for (const Fault& warning : LoadLevelTables(LocatorFileSource(), state))
        std::fprintf(stderr, "%s\n", CommandLineFaultLine(std::string(command), warning).c_str());
}

}  // namespace kq::cli
