// quillet ds1: a level map's layout and the tile files it is drawn from, or
// the whole level drawn as the DS1 view draws it.
#include <cstdio>
#include <string>

#include "cli/level_command_line.h"
#include "level/ds1_file.h"
#include "level/level_state.h"
#include "level/level_tables.h"
#include "platform/ascii_case.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "ds1";
// A picture larger than this on either side is refused.
constexpr std::int64_t MaxPictureSide = 16384;

int LayerKinds(const std::string& layers) {
    int kinds = 0;
    std::string rest = layers + ",";
    for (std::size_t start = 0, comma; (comma = rest.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::string layer = rest.substr(start, comma - start);
        if (layer == "floor") kinds |= DrawFloors;
        if (layer == "wall") kinds |= DrawWalls;
        if (layer == "roof") kinds |= DrawRoofs;
        if (layer == "shadow") kinds |= DrawShadows;
    }
    return kinds;
}

int Run(const LevelCommandLine& line) {
    GameSession game;
    if (int status = game.Open(CommandName, line); status != StatusOk) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadLevelFile(CommandName, line, bytes, name); status != StatusOk) return status;
    if (name.size() < 4 || !EqualNoCase(std::string_view(name).substr(name.size() - 4), ".ds1")) {
        std::fprintf(stderr, "quillet ds1: %s is not a DS1 level map\n", name.c_str());
        return StatusFailed;
    }
    Ds1File map(name, bytes);
    if (map.Columns() == 0) return StatusFailed;  // reported on stderr
    // The tile files as the viewer chooses them: the preset naming the map
    // gives the mask, the level type comes from the command line or is 1.
    PresetChoice choice;
    if (LevelPresetTable) choice = FindPreset(*LevelPresetTable, name);
    const int mask = line.maskGiven ? line.dt1Mask : choice.dt1Mask;
    const int levelType = line.levelType >= 0 ? line.levelType : CurrentLevelType;
    if (line.render) {
        std::vector<std::uint8_t> rgb;
        if (int status = ChooseLevelColours(CommandName, line, rgb); status != StatusOk) return status;
        map.LoadLevelTiles(levelType, mask);
        const int kinds = LayerKinds(line.layers);
        const TileClip box = map.MapBounds(kinds);
        const std::int64_t width = std::max<std::int64_t>(box.right - box.left, 1);
        const std::int64_t height = std::max<std::int64_t>(box.bottom - box.top, 1);
        if (width > MaxPictureSide || height > MaxPictureSide) {
            std::fprintf(stderr, "quillet ds1: the level spreads over %lld x %lld pixels, more than %lld\n",
                         static_cast<long long>(width), static_cast<long long>(height),
                         static_cast<long long>(MaxPictureSide));
            return StatusFailed;
        }
        DibBitmap picture(static_cast<int>(width), static_cast<int>(height), 8);
        if (!picture.Valid()) return StatusFailed;
        picture.Fill(0);
        map.DrawMap(picture, -box.left, -box.top, TileClip{0, 0, width, height}, kinds);
        if (int status = WriteIndexedPpm(CommandName, line.output, picture, rgb); status != StatusOk) return status;
        std::printf("%s: %lld x %lld, map anchor at (%lld, %lld), %d tiles not found\n", line.output.c_str(),
                    static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(-box.left),
                    static_cast<long long>(-box.top), map.MissingTiles());
        return StatusOk;
    }
    map.LoadLevelTiles(levelType, mask);
    std::printf("version\t= %d\n", map.Version());
    std::printf("size\t= %d x %d cells\n", map.Columns(), map.Rows());
    std::printf("wall layers\t= %d\n", map.WallLayerCount());
    std::printf("floor layers\t= %d\n", map.FloorLayerCount());
    std::printf("level type\t= %d\n", map.LevelType());
    std::printf("preset\t= %d\n", choice.preset);
    std::printf("dt1 mask\t= %08x\n", static_cast<unsigned>(map.Dt1Mask()));
    for (int i = 0; i < Ds1TileSlots; ++i)
        if (const Dt1File* file = map.TileFile(i))
            std::printf("tile file %d\t= %s (%d tiles%s)\n", i + 1, file->path.c_str(), file->GetTileCount(),
                        file->Loaded() ? "" : ", not found");
    std::printf("tiles not found\t= %d\n", map.MissingTiles());
    if (!map.Damage().empty()) std::printf("damage\t= %s\n", map.Damage().c_str());
    if (std::fflush(stdout) != 0) return StatusFailed;
    return map.Damage().empty() ? StatusOk : StatusFailed;
}

}  // namespace

int RunDs1(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseLevelCommandLine(CommandName, args, status);
    return line ? Run(*line) : status;
}

}  // namespace kq::cli
