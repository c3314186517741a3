// quillet dt1: a tile set's headers, or one tile drawn as the viewer draws it.
#include <cstdio>
#include <string>

#include "cli/level_command_line.h"
#include "level/dt1_file.h"
#include "level/tile_drawing.h"
#include "platform/ascii_case.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "dt1";

bool IsTileSet(const std::string& name) {
    if (name.size() >= 4 && EqualNoCase(std::string_view(name).substr(name.size() - 4), ".dt1")) return true;
    std::fprintf(stderr, "quillet dt1: %s is not a DT1 tile set\n", name.c_str());
    return false;
}

void PrintTile(const Dt1Tile& t) {
    std::printf("\nTile %d:\n", t.number);
    std::printf("Direction : \t%d\n", t.direction);
    std::printf("Roof Height : \t%d\n", t.roofHeight);
    std::printf("Sound : \t%d\n", t.sound);
    std::printf("Animated : \t%d\n", t.animated);
    std::printf("Height : \t%d\n", t.height);
    std::printf("Width : \t%d\n", t.width);
    std::printf("Unknown04 : \t%d\n", t.unknown04);
    std::printf("Orientation : \t%d\n", t.orientation);
    std::printf("Main/Sub Index : \t%d / %d\n", t.mainIndex, t.subIndex);
    std::printf("Frame/Rarity : \t%d\n", t.rarity);
    std::printf("Unknown05 : \t%08x\n", t.unknown05);
    std::printf("Blocks : \t%d\n", t.blockCount);
    std::printf("Block length : \t%d\n", t.blockLength);
    int isometric = 0;
    for (const Dt1Block& b : t.blocks) isometric += b.Isometric() ? 1 : 0;
    std::printf("Isometric/run-length blocks : \t%d / %d\n", isometric, static_cast<int>(t.blocks.size()) - isometric);
}

int Run(const LevelCommandLine& line) {
    GameSession game;
    if (int status = game.Open(CommandName, line); status != StatusOk) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadLevelFile(CommandName, line, bytes, name); status != StatusOk) return status;
    if (!IsTileSet(name)) return StatusFailed;
    // Damage is reported on stderr as it is found; what is sound is shown.
    const Dt1File file(name, bytes);
    if (file.Version() < Dt1FirstTileVersion || !file.Damage().empty()) {
        if (file.GetTileCount() == 0 && !file.Damage().empty()) return StatusFailed;
    }
    if (!line.render) {
        std::printf("Version : \t%d\n", file.Version());
        std::printf("Unknown : \t%d\n", file.Unknown());
        std::printf("Tiles : \t%d\n", file.StatedTileCount());
        if (file.Version() < Dt1FirstTileVersion) std::printf("Can't display this version\n");
        for (const Dt1Tile& t : file.Tiles()) PrintTile(t);
        if (std::fflush(stdout) != 0) return StatusFailed;
        return file.Damage().empty() ? StatusOk : StatusFailed;
    }
    if (line.tile >= file.GetTileCount()) {
        std::fprintf(stderr, "quillet dt1: %s has %d tiles; there is no tile %d\n", name.c_str(), file.GetTileCount(),
                     line.tile);
        return StatusFailed;
    }
    std::vector<std::uint8_t> rgb;
    if (int status = ChooseLevelColours(CommandName, line, rgb); status != StatusOk) return status;
    const Dt1Tile& tile = file.GetTile(line.tile);
    // The picture holds the tile's blocks and its anchor, which it names.
    std::int64_t left = 0, right = 1, top = 0, bottom = 1;
    for (const Dt1Block& b : tile.blocks) {
        const std::int64_t y = TileBlockOrigin(tile, 0) + b.y;
        left = std::min<std::int64_t>(left, b.x);
        right = std::max<std::int64_t>(right, std::int64_t{b.x} + Dt1BlockWidth);
        top = std::min(top, y);
        bottom = std::max(bottom, y + Dt1BlockWidth);
    }
    if (right - left > MaxTileSide || bottom - top > MaxTileSide) {
        std::fprintf(stderr, "quillet dt1: tile %d of %s spreads over more than %d pixels\n", line.tile, name.c_str(),
                     MaxTileSide);
        return StatusFailed;
    }
    DibBitmap picture(static_cast<int>(right - left), static_cast<int>(bottom - top), 8);
    if (!picture.Valid()) return StatusFailed;
    picture.Fill(0);
    DrawTile(tile, picture, -left, -top, TileClip{0, 0, picture.Width(), picture.Height()});
    if (int status = WriteIndexedPpm(CommandName, line.output, picture, rgb); status != StatusOk) return status;
    std::printf("%s: tile %d, %d x %d, anchor at (%lld, %lld)\n", line.output.c_str(), line.tile, picture.Width(),
                picture.Height(), static_cast<long long>(-left), static_cast<long long>(-top));
    return StatusOk;
}

}  // namespace

int RunDt1(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseLevelCommandLine(CommandName, args, status);
    return line ? Run(*line) : status;
}

}  // namespace kq::cli
