/*
 * Carries the level commands from their arguments to a written picture. ParseLevelCommandLine
 * checks the arguments, GameSession::Open fills the shared ArchiveSet and level tables when --game
 * is on, ReadLevelFile fetches the named file, ChooseLevelColours sets the process-wide colour
 * tables, and WriteIndexedPpm turns palette indexes into a PPM. With --game the session must be
 * open before the two reading steps, since they load from the archives it opened, and it must live
 * until they are done, because its destructor closes them.
 */
#include "cli/level_command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "archive/locator.h"
#include "archive/text_table.h"
#include "cli/open_archive.h"
#include "level/level_state.h"
#include "platform/files.h"
#include "platform/game_folder.h"
#include "sprites/color_maps.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"

namespace kq::cli {

namespace {

// Indexed by archive slot in GameSession::Open, so the order must follow the slots from PatchSlot
// to CharSlot.
constexpr const char* GameArchives[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};

void Say(std::string_view command, const std::string& text) {
    std::fprintf(stderr, "quillet %.*s: %s\n", static_cast<int>(command.size()), command.data(), text.c_str());
}

// The whole text must be a number: "12" and "-1" pass, while "", "12x", "+5" and a value too large
// for long give nothing. from_chars stops at the first character it cannot use, which is why its
// end is compared too.
std::optional<long> ParseNumber(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<CountedVector<std::uint8_t>> ReadLocal(const std::string& path) {
    auto file = InputFile::Open(path);
    auto size = file ? file->Size() : std::nullopt;
    // Sizes must fit 32 bits, and a short read further down counts as failure, so callers get the
    // whole file or nothing.
    if (!size || *size > 0xFFFFFFFFu) return std::nullopt;
    CountedVector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (file->Read(bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

// "act1" .. "act5": that act's file of the game; anything else a local file.
std::optional<CountedVector<std::uint8_t>> ReadColourFile(const std::string& name, const char* file) {
    // "act3" with pal.dat becomes data\global\palette\ACT3\pal.dat. "act6" and the mixed-case
    // "Act3" fail this test and are opened as local files, for which `file` plays no part.
    if (name.size() == 4 && (name.starts_with("act") || name.starts_with("ACT")) && name[3] >= '1' && name[3] <= '5') {
        const std::string path = std::string("data\\global\\palette\\ACT") + name[3] + "\\" + file;
        std::uint32_t size = 0;
        MemBlock data(LoadGameFile(path, &size, AnySlot, 0));
        if (!data) return std::nullopt;
        return CountedVector<std::uint8_t>(data.get(), data.get() + size);
    }
    return ReadLocal(name);
}

// Both arrays last for the whole run, beyond the call of ChooseLevelColours that fills them and
// builds CurrentPaletteTable and LevelColorMap from them.
std::array<std::uint8_t, 256> ChosenLevelMap{};
std::array<std::uint8_t, 1024> ChosenEntries{};

}  // namespace

std::optional<LevelCommandLine> ParseLevelCommandLine(std::string_view command, const Arguments& args, int& status) {
    auto fail = [&](std::string_view problem) {
        status = UsageError(command, problem);
        return std::nullopt;
    };
    if (args.empty() || (args[0] != "info" && args[0] != "render")) return fail("expected info or render");
    LevelCommandLine line;
    line.render = args[0] == "render";
    const bool dt1 = command == "dt1";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // In "info --game DIR NAME" two arguments follow, so DIR is taken as the folder; in "info
        // --game NAME" only one does, and it stays the source.
        if (arg == "--game") {
            line.game = true;
            // An optional folder: the next argument when more follow it.
            if (i + 2 < args.size() && !args[i + 1].starts_with("-")) line.gameDir = std::string(args[++i]);
            continue;
        }
        if (arg == "--local") {
            line.local = true;
            continue;
        }
        const bool renderOption = arg == "--palette" || arg == "--pl2" || arg == "--map" || arg == "-o" ||
                                  (dt1 && arg == "--tile") || (!dt1 && arg == "--layers");
        const bool mapOption = !dt1 && (arg == "--level-type" || arg == "--mask");
        if (!renderOption && !mapOption) {
            if (arg.starts_with("-")) return fail("unknown option " + std::string(arg));
            line.source.push_back(arg);
            continue;
        }
        if (renderOption && !line.render) return fail(std::string(arg) + " belongs to render");
        if (i + 1 == args.size()) return fail(std::string(arg) + " needs a value");
        // The value is taken as it stands, even with a leading dash, which lets "--mask -1"
        // through.
        const std::string_view value = args[++i];
        if (arg == "--palette") line.palette = std::string(value);
        else if (arg == "--pl2") line.pl2 = std::string(value);
        else if (arg == "-o") line.output = std::string(value);
        else if (arg == "--layers") line.layers = std::string(value);
        else {
            const auto number = ParseNumber(value);
            if (!number || *number < (arg == "--mask" ? -1 : 0) || *number > 0xFFFFFFFFL)
                return fail(std::string(arg) + " needs a number from 0");
            if (arg == "--tile") line.tile = static_cast<int>(*number);
            if (arg == "--map") line.map = static_cast<int>(*number);
            if (arg == "--level-type") line.levelType = static_cast<int>(*number);
            if (arg == "--mask") {
                // Going through 32 unsigned bits, -1 becomes 0xFFFFFFFF and so a mask with every
                // bit set. maskGiven is needed because an explicit 0 looks the same as the
                // default.
                line.dt1Mask = static_cast<int>(static_cast<std::uint32_t>(*number));
                line.maskGiven = true;
            }
        }
    }
    if (line.game ? line.source.size() != 1 : line.source.empty() || line.source.size() > 2)
        return fail(line.game ? "expected NAME with --game" : "expected FILE or ARCHIVE NAME");
    if (line.render && line.output.empty()) return fail("render needs -o OUT.ppm");
    if (line.render && line.palette.empty() && !line.game) return fail("render needs --palette PALDAT or --game");
    if (!dt1) {
        // The added comma closes the last name: "floor,wall" becomes "floor,wall," and yields
        // floor and wall with no special case for the end. Empty names are refused, so
        // "floor,,wall" and an empty list both fail.
        std::string rest = line.layers + ",";
        for (std::size_t start = 0, comma; (comma = rest.find(',', start)) != std::string::npos; start = comma + 1) {
            const std::string layer = rest.substr(start, comma - start);
            if (layer != "floor" && layer != "wall" && layer != "roof" && layer != "shadow")
                return fail("--layers takes floor, wall, roof and shadow, not " + layer);
        }
    }
    return line;
}

GameSession::~GameSession() {
    // Without --game nothing was opened, and the shared state is left alone. Otherwise the tables
    // go first, then each slot in use is closed and set to NoHandle so that no closed handle stays
    // in ArchiveSet.
    if (!opened_) return;
    LevelTypeTable.reset();
    LevelPresetTable.reset();
    for (int slot = PatchSlot; slot <= CharSlot; ++slot)
        if (ArchiveSet[static_cast<std::size_t>(slot)] != NoHandle) {
            CloseArchive(ArchiveSet[static_cast<std::size_t>(slot)]);
            ArchiveSet[static_cast<std::size_t>(slot)] = NoHandle;
        }
}

int GameSession::Open(std::string_view command, const LevelCommandLine& line) {
    UseLocalFiles = line.local ? 1 : 0;
    if (!line.game) return StatusOk;
    std::string folder = line.gameDir;
    if (folder.empty()) {
        const auto found = FindGameFolder();
        if (!found) {
            Say(command, "no game folder: give --game DIR or set QUILLET_GAME_DIR");
            return StatusFailed;
        }
        folder = *found;
    }
    // Set before the first archive opens, so the destructor also cleans up when Open fails further
    // down.
    opened_ = true;
    int opened = 0;
    for (int slot = PatchSlot; slot <= CharSlot; ++slot) {
        const std::string path = folder + "/" + GameArchives[slot];
        // Archives that are missing or do not open are passed over; one that opens is enough to go
        // on.
        if (!PathExists(path)) continue;
        ArchiveHandle handle = NoHandle;
        if (OpenArchive(path, 0, 0, &handle)) {
            ArchiveSet[static_cast<std::size_t>(slot)] = handle;
            ++opened;
        }
    }
    if (opened == 0) {
        Say(command, "no game archive opens in " + folder);
        return StatusFailed;
    }
    LevelPresetTable = std::make_unique<TextTable>(LoadTextTable("data\\global\\excel\\lvlprest.txt"));
    LevelTypeTable = std::make_unique<TextTable>(LoadTextTable("data\\global\\excel\\lvltypes.txt"));
    return StatusOk;
}

// Takes one of three paths: the game's archives, a single local file, or a name inside a given
// archive. Names looked up in archives get backslashes for slashes, while a local path is left as
// typed.
int ReadLevelFile(std::string_view command, const LevelCommandLine& line, CountedVector<std::uint8_t>& bytes,
                  std::string& gamePath) {
    if (line.game) {
        gamePath = std::string(line.source[0]);
        std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
        std::uint32_t size = 0;
        MemBlock data(LoadGameFile(gamePath, &size, AnySlot, 0));
        if (!data) {
            Say(command, gamePath + " is not in the game's archives");
            return StatusNotInArchive;
        }
        bytes.assign(data.get(), data.get() + size);
        return StatusOk;
    }
    if (line.source.size() == 1) {
        gamePath = std::string(line.source[0]);
        auto read = ReadLocal(gamePath);
        if (!read) {
            Say(command, "cannot read file " + gamePath);
            return StatusFailed;
        }
        bytes = std::move(*read);
        return StatusOk;
    }
    auto archive = OpenedArchive::Open(std::string(line.source[0]));
    if (!archive) return StatusFailed;
    gamePath = std::string(line.source[1]);
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    return archive->ReadFor(command, gamePath, bytes);
}

int ChooseLevelColours(std::string_view command, const LevelCommandLine& line, std::vector<std::uint8_t>& rgb) {
    const std::string palette = line.palette.empty() ? "act1" : line.palette;
    const auto dat = ReadColourFile(palette, "pal.dat");
    if (!dat) {
        Say(command, "cannot read palette " + palette);
        return StatusFailed;
    }
    // Everything starts at zero, so a palette file with fewer than 256 colours leaves the rest
    // black: 300 bytes fill 100 entries. Bytes past 768 are ignored.
    rgb.assign(3 * 256, 0);
    ChosenEntries.fill(0);
    for (std::size_t i = 0; i < std::min<std::size_t>(dat->size() / 3, 256); ++i) {
        // The file holds blue, green, red: bytes 10, 20, 30 become 30, 20, 10 in rgb but keep
        // their order in ChosenEntries, whose fourth byte stays 0.
        rgb[3 * i] = (*dat)[3 * i + 2];
        rgb[3 * i + 1] = (*dat)[3 * i + 1];
        rgb[3 * i + 2] = (*dat)[3 * i];
        ChosenEntries[4 * i] = (*dat)[3 * i];
        ChosenEntries[4 * i + 1] = (*dat)[3 * i + 1];
        ChosenEntries[4 * i + 2] = (*dat)[3 * i + 2];
    }
    CurrentPaletteTable = PaletteEntries(ChosenEntries);
    // Begins as the identity, so without a .pl2 every index stands for itself.
    for (int i = 0; i < 256; ++i) ChosenLevelMap[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // The program starts with map 31 of act 1's .pl2; so does a --game run.
    const std::string pl2 = !line.pl2.empty() ? line.pl2 : line.game ? "act1" : "";
    if (!pl2.empty()) {
        const auto bytes = ReadColourFile(pl2, "pal.pl2");
        const int map = line.map >= 0 ? line.map : 31;
        // An unreadable file gives an empty span, so it fails the same size test as a map that is
        // not 256 bytes long.
        const auto chosen = bytes ? Pl2MapAt(*bytes, map) : std::span<const std::uint8_t>();
        if (chosen.size() != 256) {
            Say(command, "no colour map " + std::to_string(map) + " in " + pl2);
            return StatusFailed;
        }
        std::copy(chosen.begin(), chosen.end(), ChosenLevelMap.begin());
    }
    LevelColorMap = ColorMap(ChosenLevelMap);
    return StatusOk;
}

// rgb must hold 768 bytes, since an index can be as high as 255; index 2, for example, takes bytes
// 6 to 8.
int WriteIndexedPpm(std::string_view command, const std::string& path, const DibBitmap& picture,
                    const std::vector<std::uint8_t>& rgb) {
    const std::string header =
        "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(bytes.size() + 3 * static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Rows lie Stride() bytes apart, which may be more than the width: with width 5 and
            // stride 8, row 2 starts at byte 16 and the padding is not copied.
            const std::uint8_t index = picture.Bits()[static_cast<std::size_t>(y) * picture.Stride() + x];
            bytes.insert(bytes.end(), rgb.begin() + 3 * index, rgb.begin() + 3 * index + 3);
        }
    ReplacingFileWriter writer;
    // Each step runs only if the one before succeeded, so a failed write never reaches Commit.
    if (writer.Open(path) && writer.Write(bytes) && writer.Commit()) return StatusOk;
    Say(command, "cannot write " + path);
    return StatusFailed;
}

}  // namespace kq::cli
