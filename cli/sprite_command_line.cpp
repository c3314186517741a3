/*
 * Turns the words after a sprite command into a request, finds the sprite and its colours, and
 * writes a frame as a PPM or PNG picture. Parsing fills one structure: its source part decides
 * what OpenSpriteSource opens, and its colour part is what ChooseColors applies. With --game the
 * open archives are entered in the global ArchiveSet, and local files are switched on through the
 * global UseLocalFiles. A SpriteSource takes both back when it is destroyed, so it must stay alive
 * while game paths are looked up. Problems go to stderr, and most steps hand back an exit status
 * for the command to return.
 */
#include "cli/sprite_command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "gamefiles/archive_set.h"
#include "archive/list_file.h"
#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "cli/fault_report.h"
#include "gamefiles/name_sources.h"
#include "cli/fault_report.h"
#include "export/png_exporters.h"
#include "platform/ascii_case.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/game_folder.h"
#include "platform/game_paths.h"
#include "platform/notices.h"
#include "sprites/drawing_colors.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "gamefiles/locator_file_source.h"

namespace kq::cli {

namespace {

// ChooseColors looks for both files before loading them. Lacking the palette is an error only when
// neither --palette nor --pl2 is given, and lacking the PL2 is not an error there.
constexpr const char* ActOnePalette = "data\\global\\palette\\act1\\pal.dat";
constexpr const char* ActOnePl2 = "data\\global\\palette\\ACT1\\pal.pl2";

// A string_view need not end in a zero byte, so the command's length is passed as the precision,
// which printf takes as an int.
void Report(std::string_view command, const std::string& text) {
    std::fprintf(stderr, "quillet %.*s: %s\n", static_cast<int>(command.size()), command.data(), text.c_str());
}

// The bytes of a local file, or nothing (reported, with its exit status in `status`).
std::optional<CountedVector<std::uint8_t>> ReadLocal(std::string_view command, const std::string& path,
                                                     const char* what, int& status) {
    // When the open fails, the size query and the read are both skipped, so errno still holds the
    // open's reason when it is examined below.
    auto file = InputFile::Open(path);
    auto size = file ? file->Size() : std::nullopt;
    CountedVector<std::uint8_t> bytes;
    // The limit keeps the size within 32 bits. ReadColorFile depends on this when it stores the
    // byte count in a 32-bit field.
    if (size && *size <= 0xFFFFFFFFu) {
        bytes.resize(static_cast<std::size_t>(*size));
        // A short read counts as a failure, so a caller does not get a buffer whose tail was left
        // unfilled.
        if (file->Read(bytes) == bytes.size()) return bytes;
    }
    // A missing file is a name not found, as in an archive; any other refusal says why.
    if (!file && errno == ENOENT) {
        status = ReportFault(command, Fault{FaultKind::NotFound, "", path, ""});
        return std::nullopt;
    }
    // Only a failed open has a system error to quote. An unknown size, a size over the limit and a
    // short read share the other text.
    const std::string reason = !file ? SystemErrorText(errno) : std::string("it cannot be read whole");
    status = ReportFault(command, Fault{FaultKind::Io, "", path, std::string("the ") + what + " cannot be read: " + reason});
    return std::nullopt;
}

// The whole text must be one decimal number that fits an int: "12x" stops before its end and gives
// nothing, and so does a value too large. "-1" parses but falls below the minimum of 0 or 1 that
// the callers pass.
std::optional<int> ParseNumber(std::string_view text, int minimum) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) return std::nullopt;
    return value;
}

// Names take \ or /; game paths keep backslashes.
std::string GamePathOf(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// With the error_code overload, a path that cannot be examined counts as no folder instead of
// throwing.
bool IsFolder(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(std::string(path)), error);
}

// A colour file: the local file when one exists at the path, else the game
// path in the open archives. Sets the status when there is none.
std::optional<LoadedFile> ReadColorFile(std::string_view command, const std::string& path, const SpriteSource& source,
                                        int& status) {
    // Something that is there but no file (a device, a folder, a pipe) is a
    // wrong input, not a name that is missing: it is not read, nor looked
    // for in the archives.
    std::error_code error;
    // status() follows symbolic links, so a link to a regular file is read like the file itself.
    // The type is none when the query itself fails, and such a path goes on to the archive lookup
    // like a missing one.
    const auto type = std::filesystem::status(std::filesystem::path(path), error).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::none) {
        Report(command, path + " is not a regular file, so it holds no colours");
        status = StatusFailed;
        return std::nullopt;
    }
    if (type == std::filesystem::file_type::regular) {
        auto bytes = ReadLocal(command, path, "colour file", status);
        if (!bytes) return std::nullopt;
        // The bytes are copied into a LoadedFile so that local files and archive files reach
        // ChooseKind in the same form.
        LoadedFile file;
        file.bytes = AllocBlock(bytes->size());
        if (!file.bytes) {
            status = StatusFailed;
            return std::nullopt;
        }
        std::copy(bytes->begin(), bytes->end(), file.bytes.get());
        file.size = static_cast<std::uint32_t>(bytes->size());
        return file;
    }
    const std::string gamePath = GamePathOf(path);
    // The lookup runs only when archives are open, and any answer other than 1 counts as not
    // found.
    if (!source.HasArchives() || GameFileExists(gamePath, AnySlot, 0) != 1) {
        Report(command, path + (source.HasArchives() ? ": no such local file, and not in the archives"
                                                     : ": no such local file (game paths need an archive or --game)"));
        status = StatusNotInArchive;
        return std::nullopt;
    }
    Result<LoadedFile> file = ReadGameFile(LocatorFileSource(), gamePath);
    if (!file) {
        status = StatusFailed;  // the reader has reported why
        return std::nullopt;
    }
    // The function returns an optional, not a Result, so the file has to be moved out explicitly.
    return std::move(*file);
}

// Map number n (from 1) for the kind's file just chosen.
bool ChooseMapNumber(std::string_view command, PaletteChoice& choice, PaletteKind kind, int n,
                     const std::string& path) {
    // 0 means that no --map was given, since the parser accepts numbers from 1 only. The map that
    // came with the file's choice then stays.
    if (n == 0) return true;
    const int count = MapCountOf(choice, kind);
    if (n > count) {
        Report(command, "--map " + std::to_string(n) + ": " + path + " has " + std::to_string(count) +
                            " maps (numbered from 1)");
        return false;
    }
    // The command line counts from 1 and ChooseMap from 0. With 8 maps, --map 8 chooses index 7,
    // and --map 9 has been refused above.
    ChooseMap(choice, kind, n - 1);
    return true;
}

// Reads the file, makes it the choice for its kind, and only then picks the map, because the
// number of maps is known only once the file has been chosen. The result is an exit status, and
// ChooseColors stops at the first one that is not StatusOk.
int ChooseKind(std::string_view command, PaletteChoice& choice, PaletteKind kind, const std::string& path, int map,
               const SpriteSource& source) {
    int status = StatusOk;
    auto file = ReadColorFile(command, path, source, status);
    if (!file) return status;
    // What was wrong with the file: an error that left it out, or a warning
    // beside its use.
    const PaletteChoiceOutcome outcome = ChoosePaletteBytes(choice, kind, std::move(*file), path);
    // Faults are reported before the outcome is tested, so a warning about a file that was still
    // chosen is printed too.
    const int reported = ReportFaults(command, outcome.faults);
    // A file that was read but not chosen ends with at least StatusFailed, even if its faults
    // alone would give a lower status.
    if (!outcome.chosen) return std::max(reported, int{StatusFailed});
    return ChooseMapNumber(command, choice, kind, map, path) ? StatusOk : StatusFailed;
}

// The length is compared first, because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && EqualNoCase(text.substr(text.size() - ending.size()), ending);
}

// The picture's pixels as red, green, blue triples, top row first: 8-bit
// pixels through the current palette, 32-bit ones as they are.
std::vector<std::uint8_t> RgbRows(const DibBitmap& picture, PaletteEntries entries) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(3 * static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        // Rows are found by the stride, which may be larger than the bytes the pixels take up.
        const std::uint8_t* row = picture.Bits() + static_cast<std::size_t>(y) * picture.Stride();
        for (int x = 0; x < picture.Width(); ++x) {
            if (picture.BitsPerPixel() == 32) {
                // A 32-bit pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7,
                // and the top byte is dropped. 0x00123456 gives the bytes 0x12, 0x34, 0x56.
                const std::uint32_t pixel = LoadLe32(row + 4 * static_cast<std::size_t>(x));
                rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                       static_cast<std::uint8_t>(pixel)});
            } else {
                // Palette entries take four bytes with blue first. Index 5 starts at byte 20, so
                // its red is byte 22, its green 21 and its blue 20.
                const std::uint8_t* entry = entries.data() + 4 * row[x];
                rgb.insert(rgb.end(), {entry[2], entry[1], entry[0]});
            }
        }
    }
    return rgb;
}

// An 8-bit picture as an indexed PNG with the current palette; every index
// opaque, so that it shows what the PPM shows.
std::vector<std::uint8_t> IndexedPng(const DibBitmap& picture, PaletteEntries entries) {
    std::vector<std::uint8_t> indexes;
    indexes.reserve(static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.Bits() + static_cast<std::size_t>(y) * picture.Stride();
        // Only the width is copied from each row, which leaves out any padding up to the stride;
        // the encoder gets the indexes packed.
        indexes.insert(indexes.end(), row, row + picture.Width());
    }
    // 256 colours of three bytes, red first, are made from entries of four bytes with blue first,
    // so the outer two bytes swap places and the fourth is dropped.
    std::array<std::uint8_t, 768> rgb{};
    for (std::size_t i = 0; i < 256; ++i) {
        rgb[3 * i] = entries[4 * i + 2];
        rgb[3 * i + 1] = entries[4 * i + 1];
        rgb[3 * i + 2] = entries[4 * i];
    }
    return EncodeIndexedPng(picture.Width(), picture.Height(), indexes, rgb, -1);
}

// The name's ending picks the format: .png in any case gives a PNG, indexed for 8-bit pictures and
// RGB otherwise. Every other name gives a PPM, so callers check the name with IsPictureName
// beforehand, as the parser does.
std::vector<std::uint8_t> EncodePicture(const std::string& path, const DibBitmap& picture, PaletteEntries entries) {
    if (EndsWithNoCase(path, ".png"))
        return picture.BitsPerPixel() == 8
                   ? IndexedPng(picture, entries)
                   : EncodeRgbPng(picture.Width(), picture.Height(), RgbRows(picture, entries));
    // A binary PPM is a short text header followed directly by the pixels. For a picture of 2 by 3
    // the header is "P6", "2 3" and "255" on three lines, 11 bytes, and 18 bytes of colour follow.
    const std::string header = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) +
                               "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    const std::vector<std::uint8_t> rgb = RgbRows(picture, entries);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return bytes;
}

bool WritePictureFile(const std::string& path, const DibBitmap& picture, PaletteEntries entries) {
    const std::vector<std::uint8_t> bytes = EncodePicture(path, picture, entries);
    ReplacingFileWriter writer;
    // An empty result stands for a failed encoding and is refused before the writer opens the
    // path. The commit is reached only when every byte has been written.
    return !bytes.empty() && writer.Open(path) && writer.Write(bytes) && writer.Commit();
}

// --mod makes the mod folder the working directory: local files named on
// the command line keep meaning what they meant from where it was given.
void KeepPathsAcrossModFolder(SpriteCommandLine& line) {
    // The output is made absolute whether or not it exists, since it is usually a file still to be
    // created.
    line.options.output = PathFromHere(line.options.output);
    // A colour path is made absolute only when something exists there. Otherwise it may be a game
    // path or a short form such as act3, which must stay as typed to be recognised later.
    for (std::string* path : {&line.colors.palette, &line.colors.index, &line.colors.shift, &line.colors.pl2}) {
        std::error_code error;
        if (!path->empty() && std::filesystem::exists(*path, error)) *path = PathFromHere(*path);
    }
}

}  // namespace

// The path need not exist. An empty one stays empty, so the parser can still tell that no output
// was given, and a path that cannot be made absolute is returned unchanged.
std::string PathFromHere(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// The folder change holds for the whole process and is not undone here, so relative paths that
// must keep their meaning have to be made absolute before this call.
bool UseModFolder(std::string_view command, const std::string& folder, int& status) {
    // Game paths resolve below the working directory, as in the desktop program.
    if (IsFolder(folder) && ::chdir(folder.c_str()) == 0) return true;
    Report(command, "--mod " + folder + ": no such folder");
    status = StatusFailed;
    return false;
}

// The first word must be info or render, and the rest may mix names and options in any order.
// Checks that depend on several options wait until the loop is done, so their order on the line
// does not matter. On failure nothing is returned and the status is the one UsageError gave.
std::optional<SpriteCommandLine> ParseSpriteCommandLine(std::string_view command, const Arguments& args, int& status,
                                                        std::initializer_list<std::string_view> extraOptions) {
    auto fail = [&](std::string_view problem) {
        status = UsageError(command, problem);
        return std::nullopt;
    };
    if (args.empty() || (args[0] != "info" && args[0] != "render")) return fail("expected info or render");
    SpriteCommandLine line;
    line.render = args[0] == "render";
    // Points at the map field of the latest --index, --shift or --pl2, which is the one a
    // following --map fills. "--index a --map 2 --pl2 b --map 5" sets indexMap to 2 and pl2Map to
    // 5. A --map before any of them is refused.
    int* lastMap = nullptr;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--game" || arg.starts_with("--game=")) {
            line.source.game = true;
            // The folder after --game is optional. The next word is taken as the folder only if it
            // is an existing one and does not start with a dash; otherwise it is left to be read
            // as the sprite's name. The form --game=DIR takes the text as it is.
            if (arg.starts_with("--game=")) line.source.gameDir = std::string(arg.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && IsFolder(args[i + 1]))
                line.source.gameDir = std::string(args[++i]);
            continue;
        }
        if (arg == "--local") {
            line.source.local = true;
            continue;
        }
        if (arg == "--mod" || arg.starts_with("--mod=")) {
            if (arg == "--mod" && i + 1 == args.size()) return fail("--mod needs a folder");
            line.source.modDir = arg == "--mod" ? std::string(args[++i]) : std::string(arg.substr(6));
            // A mod folder implies local files, so --mod together with --game reads from both
            // without --local.
            line.source.local = true;
            continue;
        }
        // A caller may list further options, which all take a value and are handed back as pairs
        // in `extra`. If it lists --direction or --frame, those still fill the usual fields, but
        // they are then accepted for info as well as for render.
        const bool named = std::find(extraOptions.begin(), extraOptions.end(), arg) != extraOptions.end();
        const bool known = arg == "--direction" || arg == "--frame";
        const bool extra = named && !known;
        const bool takesValue = extra || arg == "--direction" || arg == "--frame" || arg == "--palette" ||
                                arg == "--index" || arg == "--shift" || arg == "--pl2" || arg == "--map" ||
                                arg == "-o";
        if (!takesValue) {
            if (arg.starts_with("-")) return fail("unknown option " + std::string(arg));
            line.source.names.push_back(arg);
            continue;
        }
        if (!line.render && (arg == "-o" || (known && !named))) return fail(std::string(arg) + " belongs to render");
        if (i + 1 == args.size()) return fail(std::string(arg) + " needs a value");
        // The next word is taken as the value even if it starts with a dash. For the numeric
        // options ParseNumber then refuses a negative number.
        const std::string_view value = args[++i];
        if (extra) {
            line.extra.emplace_back(arg, value);
        } else if (arg == "-o") {
            line.options.output = std::string(value);
        } else if (arg == "--palette") {
            line.colors.palette = std::string(value);
        } else if (arg == "--index") {
            line.colors.index = std::string(value);
            lastMap = &line.colors.indexMap;
        } else if (arg == "--shift") {
            line.colors.shift = std::string(value);
            lastMap = &line.colors.shiftMap;
        } else if (arg == "--pl2") {
            line.colors.pl2 = std::string(value);
            lastMap = &line.colors.pl2Map;
        } else if (arg == "--map") {
            if (!lastMap) return fail("--map follows --index, --shift or --pl2");
            auto number = ParseNumber(value, 1);
            if (!number) return fail("--map needs a map number from 1");
            *lastMap = *number;
        } else {
            auto number = ParseNumber(value, 0);
            if (!number) return fail(std::string(arg) + " needs a number from 0");
            (arg == "--direction" ? line.options.direction : line.options.frame) = *number;
        }
    }
    if (!line.colors.index.empty() && !line.colors.shift.empty())
        return fail("--index and --shift exclude each other, as in the palette chooser");
    if (line.source.local && !line.source.game && line.source.modDir.empty())
        return fail("--local goes with --game or --mod");
    // With --game or --mod the place is already known, so exactly one name is left to give.
    // Without them, one name is a local file and two are an archive and a name inside it.
    if (line.source.game && line.source.names.size() != 1) return fail("expected --game [DIR] NAME");
    if (!line.source.modDir.empty() && line.source.names.size() != 1) return fail("expected --mod DIR NAME");
    if (line.source.names.empty() || line.source.names.size() > 2)
        return fail("expected FILE, ARCHIVE NAME or --game [DIR] NAME");
    // This has to happen during parsing, because OpenSpriteSource later changes the working
    // directory and a relative path would then point elsewhere.
    if (!line.source.modDir.empty()) KeepPathsAcrossModFolder(line);
    if (line.render && line.options.output.empty()) return fail("render needs -o OUT.ppm or -o OUT.png");
    if (line.render && !IsPictureName(line.options.output))
        return fail("-o " + line.options.output + ": the picture is written as PPM (OUT.ppm) or PNG (OUT.png)");
    return line;
}

// OpenSpriteSource builds the source in a local variable and returns it by moving, so a moved-from
// object is destroyed while the new one is in use.
SpriteSource::SpriteSource(SpriteSource&& other) noexcept
    : args_(std::move(other.args_)), archives_(std::move(other.archives_)), ownsLocalSwitch_(other.ownsLocalSwitch_) {
    // The destructor tests the archives and the switch flag. Clearing both here keeps the
    // moved-from object from emptying ArchiveSet or turning off local files under the new owner.
    other.archives_.clear();
    other.ownsLocalSwitch_ = false;
}

// The body runs before the members are destroyed, so the global slots stop naming these handles
// before the archives behind them go. It also cleans up when OpenSpriteSource gives up after
// filling some of the slots.
SpriteSource::~SpriteSource() {
    if (args_.game && !archives_.empty())
        for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) ArchiveSet[slot] = NoHandle;
    if (ownsLocalSwitch_) UseLocalFiles = 0;
}

// Prepares one of four sources: a mod folder alone, a single local file, one archive, or the
// game's archives with or without local files. The mod folder is entered first in every case that
// has one. A failure sets the status and returns nothing.
std::optional<SpriteSource> OpenSpriteSource(std::string_view command, const SourceArgs& args, int& status) {
    SpriteSource source;
    // The copy is kept because Read and the destructor decide by these arguments what kind of
    // source this is.
    source.args_ = args;
    if (!args.modDir.empty() && !UseModFolder(command, args.modDir, status)) return std::nullopt;
    if (!args.game && !args.modDir.empty()) {
        UseLocalFiles = 1;
        source.ownsLocalSwitch_ = true;
        return source;
    }
    if (!args.game) {
        // A single local file needs nothing opened here; Read opens it by its path.
        if (args.names.size() == 2) {
            auto archive = OpenedArchive::Open(command, std::string(args.names[0]));
            if (!archive) {
                status = StatusFailed;
                return std::nullopt;
            }
            source.archives_.push_back(std::move(*archive));
        }
        return source;
    }
    std::string folder = args.gameDir;
    // A folder given on the command line wins, and the search runs only without one.
    if (folder.empty()) {
        auto found = FindGameFolder();
        if (!found) {
            Report(command, "no game folder: give --game DIR, or set QUILLET_GAME_DIR");
            status = StatusFailed;
            return std::nullopt;
        }
        folder = *found;
    }
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        const char* name = GameArchiveNames[slot];
        auto path = ResolveExisting(folder, name);
        // The patch and the expansion may be missing, as in the desktop program.
        if (!path && (slot == PatchSlot || slot == ExpansionSlot)) continue;
        // A required archive that was not found is still passed to Open under its expected path,
        // so the failure is about that file.
        auto archive = OpenedArchive::Open(command, path.value_or(folder + "/" + name));
        if (!archive) {
            status = StatusFailed;
            return std::nullopt;
        }
        // The slot only borrows the handle. The archive itself is kept in archives_, which must
        // live as long as the slot is used.
        ArchiveSet[slot] = archive->Handle();
        source.archives_.push_back(std::move(*archive));
    }
    if (args.local) {
        UseLocalFiles = 1;
        source.ownsLocalSwitch_ = true;
    }
    return source;
}

// The cases match those of OpenSpriteSource: a local file is read directly, a name in a single
// archive comes from that archive, and the rest goes through the locator. `name` is set before
// each attempt, so it is filled in even when the read fails.
int SpriteSource::Read(std::string_view command, CountedVector<std::uint8_t>& bytes, std::string& name) const {
    if (!args_.game && args_.modDir.empty() && args_.names.size() == 1) {
        name = std::string(args_.names[0]);
        int status = StatusFailed;
        auto read = ReadLocal(command, name, "file", status);
        if (!read) return status;
        bytes = std::move(*read);
        return StatusOk;
    }
    if (!args_.game && args_.modDir.empty()) {
        name = std::string(args_.names[1]);
        // There is an archive to take, because OpenSpriteSource returns no source when the open
        // fails. `name` keeps the slashes as typed, and only the lookup uses backslashes.
        return archives_.front().ReadFor(command, GamePathOf(name), bytes);
    }
    name = GamePathOf(args_.names[0]);
    if (GameFileExists(name, AnySlot, 0) != 1)
        return ReportFault(command, Fault{FaultKind::NotFound, "", name,
                                          !args_.game  ? "in the mod folder"
                                          : args_.local ? "in the mod folder or the game's archives"
                                                        : "in the game's archives"});
    // Faults are gathered first and reported later, because their severity depends on the end:
    // they are errors when no copy could be read and warnings when a later one could.
    FaultList faults;
    auto file = LocatorFileSource(&faults).Fetch(name);
    if (!file) {
        // Every copy damaged: each said once.
        if (faults.empty()) faults.push_back(Fault{FaultKind::Damaged, "", name, "it cannot be read"});
        return std::max(ReportFaults(command, faults), int{StatusFailed});
    }
    // A damaged copy passed over for a later one is said beside the result.
    for (Fault& fault : faults) {
        fault.severity = FaultSeverity::Warning;
        ReportFault(command, fault);
    }
    bytes.assign(file->begin(), file->end());
    return StatusOk;
}

// Clears what an earlier call chose, loads the act 1 defaults, then applies the files named on the
// command line. The first file that fails ends the work with its status, and the choices made
// before it stay in `chosen`.
int ChooseColors(std::string_view command, const ColorArgs& colors, const SpriteSource& source,
                 CommandColors& chosen) {
    PaletteChoice& choice = chosen.choice;
    // What start-up loads: act 1's palette and PL2, when the archives have them.
    choice.defaultTable = GreyPaletteEntries();
    ReleaseChosenFiles(choice);
    // The default table may still refer to the entries of the palette dropped here if `chosen` was
    // used before, which is why it was set to grey first.
    chosen.actOne = {};
    choice.defaultPl2 = {};
    if (source.HasArchives()) {
        const LocatorFileSource files;
        // A file that is absent or cannot be loaded leaves its default empty, and the command goes
        // on.
        if (GameFileExists(ActOnePalette, AnySlot, 0) == 1)
            if (Result<PaletteTable> table = LoadPaletteDat(files, ActOnePalette)) chosen.actOne = std::move(*table);
        if (GameFileExists(ActOnePl2, AnySlot, 0) == 1)
            if (Result<LoadedFile> pl2 = ReadGameFile(files, ActOnePl2)) choice.defaultPl2 = std::move(*pl2);
    }
    // This is a reference to the member, not a copy: the default table set next refers to its
    // entries, so they must outlive this call.
    const PaletteTable& actOne = chosen.actOne;
    choice.defaultTable = actOne ? PaletteEntries(actOne.Entries().first<PaletteSize * PaletteEntryBytes>())
                                 : GreyPaletteEntries();
    ResetDrawingColors(choice);
    // An --index or --shift file is no substitute for a palette, so giving only one of those still
    // ends here.
    if (!actOne && colors.palette.empty() && colors.pl2.empty()) {
        Report(command, source.HasArchives() ? "no act 1 palette in the archives: give --palette PALDAT"
                                             : "a local file needs --palette PALDAT (or --pl2 PL2)");
        return StatusFailed;
    }

    // In the order in which the chooser keeps each choice: a PL2 choice drops the others.
    if (!colors.pl2.empty())
        if (int s = ChooseKind(command, choice, PaletteKind::Pl2, colors.pl2, colors.pl2Map, source); s != StatusOk) return s;
    if (!colors.palette.empty()) {
        std::string path = colors.palette;
        // act1 to act5 are short for the game's own palettes: act3 becomes
        // data\global\palette\act3\pal.dat. Other words, such as act6 or act12, are used as paths
        // unchanged.
        if (path.size() == 4 && path.starts_with("act") && path[3] >= '1' && path[3] <= '5')
            path = "data\\global\\palette\\act" + path.substr(3) + "\\pal.dat";
        // The map number is 0 because --map does not apply to --palette; the parser ties it only
        // to the other three kinds of file.
        if (int s = ChooseKind(command, choice, PaletteKind::Palette, path, 0, source); s != StatusOk) return s;
    }
    if (!colors.index.empty())
        if (int s = ChooseKind(command, choice, PaletteKind::Index, colors.index, colors.indexMap, source); s != StatusOk)
            return s;
    if (!colors.shift.empty())
        if (int s = ChooseKind(command, choice, PaletteKind::Shift, colors.shift, colors.shiftMap, source); s != StatusOk)
            return s;
    // The chooser keeps the background's colour from one palette to the
    // next; a command starts afresh, with the start value, index 0.
    choice.background = 0;
    return StatusOk;
}

// The source is closed again on return, and only the bytes and the name remain. A command that
// also wants colours from the archives has to open a source itself and keep it for ChooseColors.
int ReadSprite(std::string_view command, const SourceArgs& args, CountedVector<std::uint8_t>& bytes,
               std::string& name) {
    int status = StatusOk;
    auto source = OpenSpriteSource(command, args, status);
    if (!source) return status;
    return source->Read(command, bytes, name);
}

bool IsPictureName(std::string_view output) {
    return EndsWithNoCase(output, ".ppm") || EndsWithNoCase(output, ".png");
}

bool WritePicture(std::string_view command, const std::string& output, const DibBitmap& picture,
                  PaletteEntries entries) {
    if (WritePictureFile(output, picture, entries)) return true;
    Report(command, "cannot write " + output);
    return false;
}

int RenderFrame(std::string_view command, const Dc6File& file, int n, const std::string& name,
                const std::string& output, const DrawingColors& colors) {
    const Dc6FrameHeader h = file.GetFrameHeader(n);
    // An empty frame is refused before a bitmap is made, with its size in the message.
    if (h.width == 0 || h.height == 0) {
        Report(command, "frame " + std::to_string(n) + " of " + name + " has no pixels (" + std::to_string(h.width) +
                            " x " + std::to_string(h.height) + ")");
        return StatusFailed;
    }
    // The picture holds palette indexes, not colours. The colours come in only when the file is
    // written with colors.entries.
    DibBitmap picture(h.width, h.height, 8);
    if (const auto& fault = picture.Problem()) return ReportFault(command, *fault);
    // The fill comes before the frame is drawn, so pixels that the drawing leaves alone show the
    // background.
    picture.Fill(static_cast<std::uint32_t>(colors.background));
    BlitThroughMap(file, picture, n, 0, 0, colors);
    return WritePicture(command, output, picture, colors.entries) ? StatusOk : StatusFailed;
}

// Both numbers count from 0, and `frames` is the count for one direction: 8 directions of 16
// frames allow up to direction 7 frame 15. Only the upper limits are tested, because the parser
// refuses negative numbers.
bool HasFrame(std::string_view command, const std::string& name, int directions, int frames,
              const RenderOptions& options) {
    if (options.direction < directions && options.frame < frames) return true;
    std::fprintf(stderr, "quillet %.*s: %s has %d directions of %d frames; there is no direction %d frame %d\n",
                 static_cast<int>(command.size()), command.data(), name.c_str(), directions, frames,
                 options.direction, options.frame);
    return false;
}

// Names already in the list stay, and a name that occurs twice is not dropped here.
void AddLocalNames(std::vector<std::string>& names) {
    std::vector<std::string> local = LocalFileNames("");
    names.insert(names.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
}

// With --game this reads the global ArchiveSet, so the source that filled it must still be open.
void AddArchiveNames(const SourceArgs& args, std::vector<std::string>& names) {
    std::vector<ArchiveSlot> slots;
    if (args.game) slots = {PatchSlot, ExpansionSlot, DataSlot, CharSlot};
    else slots = {AnySlot};
    for (ArchiveSlot slot : slots) {
        // The patch and expansion slots may be empty, since those archives are optional. AnySlot
        // is tested first so that it is not used as an index.
        if (slot != AnySlot && ArchiveSet[slot] == NoHandle) continue;
        std::uint32_t size = 0;
        MemBlock list{LoadGameFile("(listfile)", &size, slot, 1)};
        // An archive without a readable list adds no names, and the remaining slots are still
        // visited.
        if (!list) continue;
        std::vector<std::string> split = SplitListFile({list.get(), size}, {.acceptUnterminatedLastLine = true});
        // The lists are joined in slot order, so a file held by several archives appears once for
        // each list that names it.
        names.insert(names.end(), split.begin(), split.end());
    }
}


}  // namespace kq::cli
