#pragma once
// What the level commands (dt1, ds1) share: their command line, the game
// folder's archives opened for the run (so the tile files and level tables a
// map names are found), the colours the level views draw with, and writing a
// picture of palette indexes as PPM.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/quillet.h"
#include "platform/memory.h"
#include "sprites/dib_bitmap.h"

namespace kq::cli {

struct LevelCommandLine {
    bool render = false;
    std::vector<std::string_view> source;  // FILE, or ARCHIVE NAME, or NAME with --game
    bool game = false;
    std::string gameDir;  // empty: the game folder the program finds
    bool local = false;
    int tile = 0;
    std::string palette;  // a local pal.dat, or act1 .. act5 of the game
    std::string pl2;      // a local .pl2, or act1 .. act5 of the game
    int map = -1;         // -1: map 31 when a .pl2 is given, else none
    std::string layers = "floor,wall,roof,shadow";
    int levelType = -1;   // -1: as the viewer chooses
    int dt1Mask = 0;
    bool maskGiven = false;
    std::string output;
};

std::optional<LevelCommandLine> ParseLevelCommandLine(std::string_view command, const Arguments& args,
                                                      int& status);

// Opens the game's four archives into the archive set (and the level tables
// when `tables`) for the object's lifetime.
class GameSession {
public:
    GameSession() = default;
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    // Returns the command's exit status.
    int Open(std::string_view command, const LevelCommandLine& line);

private:
    bool opened_ = false;
};

// The file the command names, and the game path it goes by.
int ReadLevelFile(std::string_view command, const LevelCommandLine& line, CountedVector<std::uint8_t>& bytes,
                  std::string& gamePath);

// Sets CurrentPaletteTable and LevelColorMap from the options for the run;
// the RGB colours of the palette come back. Returns the exit status.
int ChooseLevelColours(std::string_view command, const LevelCommandLine& line, std::vector<std::uint8_t>& rgb);

// An 8-bit picture through the RGB table as a binary PPM (replacing the file
// only once written). Returns the exit status.
int WriteIndexedPpm(std::string_view command, const std::string& path, const DibBitmap& picture,
                    const std::vector<std::uint8_t>& rgb);

}  // namespace kq::cli
