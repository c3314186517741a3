// quillet ds1: a level map's layout and the tile files it is drawn from, or
// the whole level drawn as the DS1 view draws it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "gamefiles/locator_file_source.h"
#include "cli/fault_report.h"
#include "cli/level_commands.h"
#include "level/ds1_file.h"
#include "level/level_state.h"
#include "level/level_tables.h"
#include "platform/ascii_case.h"
#include "platform/fault_text.h"

namespace kq::cli {

namespace {

// Prints a DS1 map's layout with its tile files, or draws the level into a picture. RunDs1 checks
// the options before it opens the source, then Run reads the tables and the map, settles level
// type and mask, and loads the tiles. Only after that do the paths part: drawing measures the map,
// fills a bitmap and writes it, while info prints the counts. Tile faults are therefore warned of
// on both paths, ahead of any result.
constexpr std::string_view CommandName = "ds1";
// A picture larger than this on either side is refused.
constexpr std::int64_t MaxPictureSide = 16384;

// Turns a comma-separated list into draw flags, or -1 for an unknown name. The comma added at the
// end lets the last name finish like the others: "floor,wall" gives DrawFloors | DrawWalls. An
// empty list or "floor,,wall" holds an empty name and so gives -1.
int LayerKinds(const std::string& layers) {
    int kinds = 0;
    std::string rest = layers + ",";
    for (std::size_t start = 0, comma; (comma = rest.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::string layer = rest.substr(start, comma - start);
        if (layer == "floor") kinds |= DrawFloors;
        else if (layer == "wall") kinds |= DrawWalls;
        else if (layer == "roof") kinds |= DrawRoofs;
        else if (layer == "shadow") kinds |= DrawShadows;
        else return -1;
    }
    return kinds;
}

// Prints the fault whatever its severity and returns no status, so a caller that has to stop must
// work out the exit status itself. An empty optional prints nothing.
void Warn(const std::optional<Fault>& fault) {
    if (fault) std::fprintf(stderr, "%s\n", CommandLineFaultLine(std::string(CommandName), *fault).c_str());
}

// maskGiven travels beside mask because -1, all 32 bits set, is itself a usable mask and can't
// also mean "not given".
int Run(const SpriteCommandLine& line, const SpriteSource& source, std::optional<int> levelTypeGiven, int mask,
        bool maskGiven, int kinds) {
    LevelTables tables(CommandName, source);
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = source.Read(CommandName, bytes, name); status != StatusOk) return status;
    if (!IsOfKind(CommandName, name, ".ds1", "a DS1 level map")) return StatusFailed;
    Ds1File map(name, bytes);
    // The map's own damage spoils what was asked for: nothing is drawn; info
    // still gives the layout of the layers it holds, then says it.
    const auto problem = map.Problem();
    if (problem && (line.render || map.Columns() == 0)) return ReportFault(CommandName, *problem);
    // The tile files as the viewer chooses them: the preset naming the map
    // gives the mask and, through its level, the level type; --level-type
    // overrides that.
    PresetChoice choice;
    LevelState& levels = tables.state;
    // Without a preset table, choice keeps its initial values, and these go on into the level type
    // and the mask.
    if (levels.presetTable) choice = FindPreset(*levels.presetTable, name);
    const int levelType = levelTypeGiven ? *levelTypeGiven
                                         : ChooseLevelType(levels.typeTable.get(), levels.levelsTable.get(), choice,
                                                           map.ListedFiles(), 1);
    // Handed by pointer to the file source for the load below, so it must be declared before that
    // call and read only after it.
    FaultList archiveFaults;
    map.LoadLevelTiles(levelType, maskGiven ? mask : choice.dt1Mask, LocatorFileSource(&archiveFaults),
                       levels.typeTable.get());
    Warn(map.MissingFilesFault());
    // Tile files damaged, or read past a damaged copy, leave tiles out of a
    // map that is still drawn: a warning each.
    FaultList tileFaults = map.TileFileFaults();
    // Put in front, so that the archives' faults are printed before those of the tile files.
    tileFaults.insert(tileFaults.begin(), archiveFaults.begin(), archiveFaults.end());
    for (Fault& fault : tileFaults) {
        fault.severity = FaultSeverity::Warning;
        Warn(fault);
    }
    if (line.render) {
        if (const auto nothing = map.NoTileFoundFault()) {
            Warn(nothing);
            return ExitStatusFor(*nothing);
        }
        CommandColors colors;
        if (int status = ChooseColors(CommandName, line.colors, source, colors); status != StatusOk) return status;
        const DrawingColors drawing = colors.Colors();
        const TileClip box = map.MapBounds(kinds);
        // Right and bottom lie just outside the box, so no 1 is added: left -400 and right 800
        // make 1200. The lower limit of 1 keeps an empty box from asking for a bitmap without
        // pixels.
        const std::int64_t width = std::max<std::int64_t>(box.right - box.left, 1);
        const std::int64_t height = std::max<std::int64_t>(box.bottom - box.top, 1);
        // Tested in 64 bits, before the sizes are cut to int and the bitmap is made. A side of
        // 16384 passes, 16385 doesn't; at 8 bits a pixel the largest picture takes 256 MiB.
        if (width > MaxPictureSide || height > MaxPictureSide) {
            std::fprintf(stderr, "quillet ds1: the level spreads over %lld x %lld pixels, more than %lld\n",
                         static_cast<long long>(width), static_cast<long long>(height),
                         static_cast<long long>(MaxPictureSide));
            return StatusFailed;
        }
        DibBitmap picture(static_cast<int>(width), static_cast<int>(height), 8);
        if (const auto& fault = picture.Problem()) return ReportFault(CommandName, *fault);
        // Pixels that no tile covers keep palette index 0.
        picture.Fill(0);
        // The offset moves the box's corner to the picture's (0, 0): a left edge of -400 shifts
        // the map right by 400. The same offset is printed below as the map anchor.
        map.DrawMap(picture, -box.left, -box.top, TileClip{0, 0, width, height}, drawing, kinds);
        if (!WritePicture(CommandName, line.options.output, picture, drawing.entries)) return StatusFailed;
        std::printf("%s: %lld x %lld, map anchor at (%lld, %lld), %d tiles not found\n", line.options.output.c_str(),
                    static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(-box.left),
                    static_cast<long long>(-box.top), map.MissingTiles());
        return StatusOk;
    }
    std::printf("version\t= %d\n", map.Version());
    std::printf("size\t= %d x %d cells\n", map.Columns(), map.Rows());
    std::printf("wall layers\t= %d\n", map.WallLayerCount());
    std::printf("floor layers\t= %d\n", map.FloorLayerCount());
    std::printf("level type\t= %d\n", map.LevelType());
    std::printf("preset\t= %d\n", choice.preset);
    std::printf("dt1 mask\t= %08x\n", static_cast<unsigned>(map.Dt1Mask()));
    // Slots are shown counting from 1, and a slot without a file is skipped, so the printed
    // numbers can have gaps.
    for (int i = 0; i < Ds1TileSlots; ++i)
        if (const Dt1File* file = map.TileFile(i))
            std::printf("tile file %d\t= %s (%d tiles%s)\n", i + 1, file->path.c_str(), file->GetTileCount(),
                        file->Loaded() ? "" : ", not found");
    std::printf("tiles not found\t= %d\n", map.MissingTiles());
    // Flushed before the map's fault is reported, so the layout comes out ahead of it.
    if (std::fflush(stdout) != 0) return StatusFailed;
    return problem ? ReportFault(CommandName, *problem) : StatusOk;
}

}  // namespace

int RunDs1(const Arguments& args) {
    int status = StatusOk;
    const auto line = ParseSpriteCommandLine(CommandName, args, status, {"--layers", "--level-type", "--mask"});
    if (!line) return status;
    const auto levelType = ExtraNumber(CommandName, *line, "--level-type", 0, 0, status);
    if (!levelType) return status;
    // Asks whether the option was typed, not what its value is, so that a typed 0 still overrides
    // the preset.
    const std::optional<int> levelTypeGiven =
        ExtraText(*line, "--level-type") ? std::optional<int>(static_cast<int>(*levelType)) : std::nullopt;
    const auto mask = ExtraNumber(CommandName, *line, "--mask", -1, -1, status);
    if (!mask || *mask > 0xFFFFFFFFL) return mask ? UsageError(CommandName, "--mask takes 32 bits") : status;
    const auto layers = ExtraText(*line, "--layers");
    const int kinds = layers ? LayerKinds(std::string(*layers)) : DrawAllKinds;
    if (kinds < 0) return UsageError(CommandName, "--layers takes floor, wall, roof and shadow");
    const auto source = OpenSpriteSource(CommandName, line->source, status);
    if (!source) return status;
    // Going through uint32_t keeps the bit pattern: 80000000 hex becomes a negative int with the
    // same 32 bits.
    return Run(*line, *source, levelTypeGiven, static_cast<int>(static_cast<std::uint32_t>(*mask)),
               ExtraText(*line, "--mask").has_value(), kinds);
}

}  // namespace kq::cli
