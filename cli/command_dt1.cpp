// quillet dt1: a tile set's headers, or one tile drawn as the viewer draws it.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/fault_report.h"
#include "cli/level_commands.h"
#include "level/dt1_file.h"
#include "level/tile_drawing.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "dt1";

// Each field goes out as label, tab and value, unchanged except that unknown05 is shown as eight
// hex digits.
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
    // The tally is taken from the blocks held, not from blockCount printed above. With 25 blocks
    // of which 10 are isometric the line reads 10 / 15.
    int isometric = 0;
    for (const Dt1Block& b : t.blocks) isometric += b.Isometric() ? 1 : 0;
    std::printf("Isometric/run-length blocks : \t%d / %d\n", isometric, static_cast<int>(t.blocks.size()) - isometric);
}

// The tile in a picture that holds its blocks and its anchor; the anchor's
// place comes back.
int Render(const SpriteCommandLine& line, const SpriteSource& source, const Dt1File& file, int n,
           const std::string& name) {
    // Tiles count from 0, so n equal to the count is already past the end. The test must come
    // before GetTile(n); a file without tiles that has no fault of its own ends here too.
    if (n >= file.GetTileCount()) {
        std::fprintf(stderr, "quillet dt1: %s has %d tiles; there is no tile %d\n", name.c_str(), file.GetTileCount(),
                     n);
        return StatusFailed;
    }
    CommandColors colors;
    if (int status = ChooseColors(CommandName, line.colors, source, colors); status != StatusOk) return status;
    const DrawingColors drawing = colors.Colors();
    const Dt1Tile& tile = file.GetTile(n);
    // The box starts as the single pixel at the anchor, (0, 0), so the anchor stays inside the
    // picture and a tile without blocks still gives a 1 x 1 picture. The sums are in 64 bits so
    // that adding a block's size cannot overflow.
    std::int64_t left = 0, right = 1, top = 0, bottom = 1;
    for (const Dt1Block& b : tile.blocks) {
        const std::int64_t y = TileBlockOrigin(tile, 0) + b.y;
        left = std::min<std::int64_t>(left, b.x);
        right = std::max<std::int64_t>(right, std::int64_t{b.x} + Dt1BlockWidth);
        top = std::min(top, y);
        // An isometric block is Dt1IsometricRows high, while a run-length block is taken as a
        // square of Dt1BlockWidth.
        bottom = std::max(bottom, y + (b.Isometric() ? Dt1IsometricRows : Dt1BlockWidth));
    }
    // This has to come before the casts to int below, which rely on both sides being small.
    if (right - left > MaxTileSide || bottom - top > MaxTileSide) {
        std::fprintf(stderr, "quillet dt1: tile %d of %s spreads over more than %d pixels\n", n, name.c_str(),
                     MaxTileSide);
        return StatusFailed;
    }
    DibBitmap picture(static_cast<int>(right - left), static_cast<int>(bottom - top), 8);
    if (const auto& fault = picture.Problem()) return ReportFault(CommandName, *fault);
    // Pixels that no block covers keep palette index 0.
    picture.Fill(0);
    // The anchor moves by (-left, -top) so that the leftmost block starts in column 0. With left
    // -80 and right 80 the picture is 160 wide and the anchor stands in column 80.
    DrawTile(tile, picture, -left, -top, TileClip{0, 0, picture.Width(), picture.Height()}, drawing);
    if (!WritePicture(CommandName, line.options.output, picture, drawing.entries)) return StatusFailed;
    std::printf("%s: tile %d, %d x %d, anchor at (%lld, %lld)\n", line.options.output.c_str(), n, picture.Width(),
                picture.Height(), static_cast<long long>(-left), static_cast<long long>(-top));
    return StatusOk;
}

}  // namespace

int RunDt1(const Arguments& args) {
    int status = StatusOk;
    const auto line = ParseSpriteCommandLine(CommandName, args, status, {"--tile"});
    if (!line) return status;
    const auto tile = ExtraNumber(CommandName, *line, "--tile", 0, 0, status);
    if (!tile) return status;
    const auto source = OpenSpriteSource(CommandName, line->source, status);
    if (!source) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int s = source->Read(CommandName, bytes, name); s != StatusOk) return s;
    if (!IsOfKind(CommandName, name, ".dt1", "a DT1 tile set")) return StatusFailed;
    // The sound tiles stay. Damage in the tile asked for, or a file without
    // tiles, spoils a render: an error; damage elsewhere is a warning beside it.
    const Dt1File file(name, bytes);
    // This is a copy, because the severity may be lowered below while the file itself is const.
    std::optional<Fault> problem = file.Problem();
    if (problem && file.GetTileCount() == 0) return ReportFault(CommandName, *problem);
    if (line->render) {
        const int n = static_cast<int>(*tile);
        // The range test comes first, so TileDamaged is asked only about a tile that exists. A
        // number past the end goes on to Render, which reports it.
        if (problem && n < file.GetTileCount() && file.TileDamaged(n)) return ReportFault(CommandName, *problem);
        if (problem && n < file.GetTileCount()) {
            // As a warning the fault is only shown: its status is dropped and the result of Render
            // decides the exit status.
            problem->severity = FaultSeverity::Warning;
            ReportFault(CommandName, *problem);
        }
        return Render(*line, *source, file, n, name);
    }
    std::printf("Version : \t%d\n", file.Version());
    std::printf("Unknown : \t%d\n", file.Unknown());
    std::printf("Tiles : \t%d\n", file.StatedTileCount());
    // This is a note only; the loop below still prints whatever tiles the file object holds.
    if (file.Version() < Dt1FirstTileVersion) std::printf("Can't display this version\n");
    for (const Dt1Tile& t : file.Tiles()) PrintTile(t);
    // Output is buffered, so a full disk may show only at the flush. Without this check a cut-off
    // listing could end with StatusOk.
    if (std::fflush(stdout) != 0) return StatusFailed;
    // The fault comes after the listing, so the tiles that could be read are printed even when the
    // status is an error.
    return problem ? ReportFault(CommandName, *problem) : StatusOk;
}

}  // namespace kq::cli
