#pragma once
// What the sprite commands (dc6, dcc, cof, pl2, ...) share: their command
// line, where the file comes from, the colours it is drawn with, and writing
// a picture as PPM or PNG.
//
// Command line, in any order after "info" or "render":
//   FILE                     a local file
//   ARCHIVE NAME             a file in one MPQ archive
//   --game [DIR] NAME        the game folder's archives patch_d2.mpq, d2exp.mpq,
//                            d2data.mpq, d2char.mpq searched in that order (DIR
//                            as --game=DIR, or the next argument when it is a
//                            folder; default: the folder the desktop program
//                            finds, QUILLET_GAME_DIR or Wine's registry)
//   --local                  with --game: the mod folder (the working
//                            directory) first, as "Use Local Files"
//   --mod DIR                the mod folder is DIR (implies --local); without
//                            --game, NAME is a game path in the mod folder alone
//   --palette actN|PATH      a pal.dat: act N's, a game path, or a local file
//   --index PATH [--map N]   a colour-map file, map N (from 1, as the palette
//   --shift PATH [--map N]   chooser's number box shows it; default 1)
//   --pl2 PATH [--map N]     a PL2: its colours and map N (default 32)
//   --direction D --frame F -o OUT   (render; OUT.ppm or OUT.png)
// Colour PATHs name a local file when one exists there, else a game path in
// the open archives. --map belongs to the --index, --shift or --pl2 before
// it. The colours are chosen exactly as the palette chooser would
// (sprites/palette_choice.h): a PL2 first, then the pal.dat, then the Index
// or Shift file (not both); without --palette or --pl2 the palette is act 1's
// from the archives.
//
// A command does, in order:
//   auto line = ParseSpriteCommandLine(name, args, status);   // usage: exit 2
//   auto source = OpenSpriteSource(name, line->source, status);
//   CommandColors colors;
//   if (int s = ChooseColors(name, line->colors, *source, colors); s != StatusOk) return s;
//   source->Read(name, bytes, fileName);                    // 0, 1 or 2
// and draws with colors.Colors() (BlitThroughMap, sprites/drawing_colors.h)
// into a bitmap cleared with its background, written with WritePicture.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "platform/memory.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/drawing_colors.h"
#include "sprites/palette_choice.h"

namespace kq::cli {

struct SourceArgs {
    // FILE, ARCHIVE NAME, or with --game the NAME.
    std::vector<std::string_view> names;
    bool game = false;
    std::string gameDir;  // empty: the folder the desktop program finds
    bool local = false;
    std::string modDir;  // --mod DIR; empty: the working directory
};

struct ColorArgs {
    std::string palette;  // "act1".."act5", a game path or a local file
    std::string index, shift, pl2;
    // From 1; 0 when not given.
    int indexMap = 0, shiftMap = 0, pl2Map = 0;

    bool Any() const { return !palette.empty() || !index.empty() || !shift.empty() || !pl2.empty(); }
};

struct RenderOptions {
    int direction = 0;
    int frame = 0;
    std::string output;
};

// "info" or "render", the source and render's options.
struct SpriteCommandLine {
    bool render = false;
    SourceArgs source;
    ColorArgs colors;
    RenderOptions options;
    // Options a command takes besides these, with their values in order
    // ("--variant", "HD=LIT"), when it named them in `extraOptions`.
    std::vector<std::pair<std::string_view, std::string_view>> extra;
};

// Reports a usage error under the command's name and returns its status
// when the arguments do not fit. `extraOptions` are further options that
// take a value (collected into `extra`), e.g. {"--variant"}; naming
// "--direction" or "--frame" there lets info take them too.
std::optional<SpriteCommandLine> ParseSpriteCommandLine(std::string_view command, const Arguments& args, int& status,
                                                        std::initializer_list<std::string_view> extraOptions = {});

// The open archives of a command (none for a local FILE); closes them, and
// leaves the game's slots and the local-files switch as they were, when it goes.
class SpriteSource {
public:
    SpriteSource() = default;
    SpriteSource(SpriteSource&&) noexcept;
    SpriteSource& operator=(SpriteSource&&) = delete;
    ~SpriteSource();

    // The named file's bytes and the name to report it by; the exit status.
    int Read(std::string_view command, CountedVector<std::uint8_t>& bytes, std::string& name) const;
    // Whether game paths can be read (an archive or the game folder is
    // open, or a mod folder was named).
    bool HasArchives() const { return !archives_.empty() || !args_.modDir.empty(); }

private:
    friend std::optional<SpriteSource> OpenSpriteSource(std::string_view, const SourceArgs&, int&);
    SourceArgs args_;
    std::vector<OpenedArchive> archives_;
    bool ownsLocalSwitch_ = false;
};

// The path as an absolute one, so that it keeps its meaning when the
// working directory changes; empty stays empty.
std::string PathFromHere(const std::string& path);

// Makes `folder` the mod folder (the working directory); false, reported
// with the status set, when it is no folder.
bool UseModFolder(std::string_view command, const std::string& folder, int& status);

// Opens what the source names: the archive, or the game folder's archives
// into the game's slots (d2data.mpq and d2char.mpq must open). Reports and
// sets the status when it cannot.
std::optional<SpriteSource> OpenSpriteSource(std::string_view command, const SourceArgs& args, int& status);

// The colours a command draws with, as its colour options chose them: the
// palette chooser's state for this one command.
struct CommandColors {
    // Act 1's entries while the command runs; the choice's default table
    // points into them.
    PaletteTable actOne;
    PaletteChoice choice;

    DrawingColors Colors() const { return ColorsOf(choice); }
};

// Chooses the colours: act 1's palette and PL2 from the archives as at
// start-up, then the options; the background is index 0, its start value.
// Returns the exit status: 1 when a colour file
// is found nowhere, 2 (reported) when one is damaged or too short, names
// something that is no regular file (/dev/null, a folder), a map number is out of
// range, or there is no palette at all (a local FILE without --palette).
int ChooseColors(std::string_view command, const ColorArgs& args, const SpriteSource& source, CommandColors& colors);

// FILE, or ARCHIVE NAME, or --game NAME: opened, read and closed again.
int ReadSprite(std::string_view command, const SourceArgs& source, CountedVector<std::uint8_t>& bytes,
               std::string& name);
// FILE or ARCHIVE NAME.
int ReadSprite(std::string_view command, const std::vector<std::string_view>& names,
               CountedVector<std::uint8_t>& bytes, std::string& name);

// False, with a message naming what the file has, when the sprite has no
// such direction or frame.
bool HasFrame(std::string_view command, const std::string& name, int directions, int frames,
              const RenderOptions& options);

// Whether OUT names a picture render can write: it ends in .ppm or .png,
// in any case.
bool IsPictureName(std::string_view output);

// A picture written as its name's ending says: a binary PPM, or a PNG,
// indexed with the palette entries given for an 8-bit picture, RGB for a
// 32-bit one; 8-bit pixels go through those entries in a PPM. False,
// reported, when it cannot be written.
bool WritePicture(std::string_view command, const std::string& output, const DibBitmap& picture,
                  PaletteEntries entries);

// Frame n of the DC6 in a picture of its own size, cleared with the
// colours' background, drawn through their sprite map, written to
// `output`. Returns the exit status; `name` is the sprite's name for
// messages.
int RenderFrame(std::string_view command, const Dc6File& file, int n, const std::string& name,
                const std::string& output, const DrawingColors& colors);

// The game folder's archives by slot, in the game's order.
inline constexpr const char* GameArchiveNames[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};

// The game paths of the mod folder's (the working directory's) files.
void AddLocalNames(std::vector<std::string>& names);

// The names the list files of the source's archives hold (every open
// archive, or with --game the game's four), appended to `names`.
void AddArchiveNames(const SourceArgs& args, std::vector<std::string>& names);

}  // namespace kq::cli
