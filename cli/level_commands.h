#pragma once
// What the level commands (dt1, ds1) share beyond the sprite commands' line,
// source and colours: the number options they add, the check that a file
// is of the command's kind, and the level tables of the open game.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/sprite_command_line.h"
#include "level/level_state.h"

namespace kq::cli {

// The value of an extra option as a number of at least `minimum`; nullopt
// (reported, status set) when it is not one; `fallback` when not given.
std::optional<long> ExtraNumber(std::string_view command, const SpriteCommandLine& line, std::string_view option,
                                long minimum, long fallback, int& status);
std::optional<std::string_view> ExtraText(const SpriteCommandLine& line, std::string_view option);

// False (reported) when the name does not end in the command's extension.
bool IsOfKind(std::string_view command, const std::string& name, std::string_view ending, const char* what);

// The level tables of the open archives (and the mod folder with --local)
// for the object's lifetime (none without them); a table that reads as no
// data rows is reported under the command's name.
class LevelTables {
public:
    LevelTables(std::string_view command, const SpriteSource& source);
    LevelTables(const LevelTables&) = delete;
    LevelTables& operator=(const LevelTables&) = delete;

    // The tables read; null where a table was not read.
    LevelState state;
};

}  // namespace kq::cli
