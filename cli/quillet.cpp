/*
 * Picks the command named by the first argument and runs it, or prints help. One constant table
 * ties each command's name to its summary, its help and the function that runs it, and the
 * dispatch, the overview and the help of a single command are all driven by that table. RunQuillet
 * is the way in: it settles empty and help requests first, then searches the table and hands the
 * remaining arguments to the function found, whose result becomes the exit status. Help that was
 * asked for goes to standard output, and help shown because of a mistake goes to standard error.
 */
#include "cli/quillet.h"

#include <array>
#include <cstdio>

namespace kq::cli {

namespace {

// Stops after the "Commands:" heading because PrintOverview adds one line per table entry below
// it. A new command therefore needs no change here. The adjacent literals join into a single
// string, so each line needs its own \n.
constexpr std::string_view Overview =
    "quillet - the command-line companion of Korvane Quillet\n"
    "\n"
    "Usage: quillet COMMAND [ARGUMENTS]\n"
    "       quillet COMMAND --help\n"
    "\n"
    "Commands:\n";

// Starts with an empty line because it is printed straight after other text: the command lines in
// PrintOverview, a command's help in PrintCommandHelp. The numbers are typed by hand and nothing
// ties them to StatusOk and StatusFailed, so a change to those values, or to what a command
// returns, has to be carried over here.
constexpr std::string_view StatusText =
    "\n"
    "Exit status: 0 when all went well or there were only warnings, 1 when a\n"
    "named file is not found, 2 when a file is damaged or of the wrong kind, an\n"
    "archive cannot be opened, a file cannot be written or the command line is\n"
    "wrong. Each fault is one line on standard error: \"quillet CMD: NAME:\n"
    "reason\" (\"quillet CMD: warning: NAME: reason\" beside a result).\n";

// After the help of every sprite command.
constexpr std::string_view SpriteOptionsText =
    "\n"
    "FILE is a local file, ARCHIVE NAME a file in one MPQ archive, --game [DIR]\n"
    "NAME a file of the game folder's archives in the game's order (patch_d2,\n"
    "d2exp, d2data, d2char; DIR as --game=DIR or the next argument when it is a\n"
    "folder; default QUILLET_GAME_DIR or Wine's registry); --local reads the mod\n"
    "folder (the working directory) first; --mod DIR makes DIR the mod folder\n"
    "(with --game, or alone for the mod folder without the game). Names take \\\n"
    "or /.\n"
    "\n"
    "Colours, chosen as the palette chooser does:\n"
    "  --palette actN|PALDAT   act N's pal.dat, a game path or a local file\n"
    "  --index PATH [--map N]  a colour-map file and its map N (from 1)\n"
    "  --shift PATH [--map N]  a palshift.dat and its map N\n"
    "  --pl2 PATH [--map N]    a PL2's colours and its map N (default 32)\n"
    "Without --palette or --pl2 the colours are act 1's from the archives; a\n"
    "local FILE needs --palette. Transparent pixels take index 0's colour.\n";

// The array takes its length from the entries, so adding a command means adding one entry with its
// name, summary, help and run function. The order is the order of the overview's lines. Names must
// differ, since lookups stop at the first match and a second entry of the same name would not be
// reached. The name "help" is taken as well: RunQuillet answers it before it searches here. Each
// help text ends with a line break, which the texts printed after it rely on. The last value, true
// for dc6, dcc, pl2, cof, pcx and bmp, makes PrintCommandHelp add SpriteOptionsText.
constexpr std::array CommandTable = {
    Command{"list", "print the names of an archive's files",
            "Usage: quillet list ARCHIVE [--listfile FILE] [--all]\n"
            "\n"
            "Prints, one per line in list-file order, every name of the archive's\n"
            "\"(listfile)\" that the archive holds.\n"
            "\n"
            "  --listfile FILE  read the names from FILE instead of the archive's own\n"
            "  --all            also print names the archive does not hold\n",
            RunList},
    Command{"extract", "copy files out of an archive",
            "Usage: quillet extract ARCHIVE NAME... [-C DIR]\n"
            "\n"
            "Writes each named file at its path below DIR (default: the working\n"
            "directory), creating directories. Names are game paths with\n"
            "backslashes, e.g. data\\global\\excel\\lvlprest.txt (quote them in the\n"
            "shell). A name that would leave DIR is refused; an existing file is\n"
            "replaced only by a complete copy.\n",
            RunExtract},
    Command{"cat", "write a file's bytes to standard output",
            "Usage: quillet cat ARCHIVE NAME\n"
            "\n"
            "Writes the bytes of the named file, decoded, to standard output.\n",
            RunCat},
    Command{"table", "show a tab-separated game table",
            "Usage: quillet table FILE|ARCHIVE NAME|--game [DIR] NAME [--local]|--mod DIR NAME\n"
            "                     [--row N] [--column NAME]\n"
            "\n"
            "Shows a tab-separated game table (such as data\\global\\excel\\lvltypes.txt)\n"
            "as aligned columns, its header first. Lines end with CR LF, LF or CR. The\n"
            "game's Expansion separator line is left out, as the game leaves it out.\n"
            "A table without data rows is reported.\n"
            "\n"
            "  --row N        only data row N (0 = the first after the header), as\n"
            "                 one \"column<TAB>value\" line per column\n"
            "  --column NAME  only that column (matched without regard to case),\n"
            "                 one value per data row\n"
            "With both, the one cell is printed.\n",
            RunTable},
    Command{"dc6", "show a DC6 sprite's headers or draw a frame",
            "Usage: quillet dc6 info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet dc6 render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [--direction D] [--frame F] [COLOURS] -o OUT\n"
            "\n"
            "info prints the file header, then the header of every frame, with the\n"
            "field names of the program's information pane. A damaged file is\n"
            "reported; a frame that cannot be drawn from its bytes is left out and\n"
            "shows why instead of its header; a damaged file header shows no frames.\n"
            "\n"
            "render draws frame F (default 0) of direction D (default 0) in a picture\n"
            "of the frame's size; a frame left out is not drawn.\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n",
            RunDc6, true},
    Command{"dcc", "show a DCC animation's headers or draw a frame",
            "Usage: quillet dcc info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet dcc render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [--direction D] [--frame F] [COLOURS] -o OUT\n"
            "\n"
            "info prints the file header, then for every direction its header and\n"
            "the header of each of its frames, with the field names of the program's\n"
            "information pane. A damaged file is reported and shows no directions.\n"
            "\n"
            "render decodes direction D (default 0, as numbered in the file) and\n"
            "draws its frame F (default 0) in a picture of the frame's size. A\n"
            "damaged direction is reported and draws nothing.\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n",
            RunDcc, true},
    Command{"pl2", "show a PL2 palette's layout and colours or draw its maps",
            "Usage: quillet pl2 info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet pl2 render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [--frame F] [--view grid|stack] -o OUT\n"
            "\n"
            "info prints the size, the whole colour maps and the bytes after the last,\n"
            "the frames the palette viewer numbers (every map and one for those\n"
            "bytes), where the 13 text-colour maps lie, and the 256 base colours.\n"
            "\n"
            "render draws, in the file's own colours on index 0, a 256 x 256 picture\n"
            "as the palette viewer's preview does: map F (default 0) as a grid of\n"
            "16 x 16 squares, or with --view stack maps F, F + 1, ... one pixel row each.\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n",
            RunPl2, true},
    Command{"export", "write sprites as GIF, PCX, BMP or PNG frames, sheets, DC6 or DCC",
            "Usage: quillet export FILE (-o TARGET | -C DIR) [options]\n"
            "       quillet export ARCHIVE NAME... (-o TARGET | -C DIR) [options]\n"
            "       quillet export --game [DIR] [--local | --mod DIR] NAME... (-o TARGET | -C DIR) [options]\n"
            "\n"
            "Writes what \"Save As\" writes for a DC6 or DCC sprite, a PCX or BMP\n"
            "picture, or a COF composite (its components found through the\n"
            "archives' list files, and with --local the mod folder's files, the first\n"
            "variant of each; a COF none of whose components is found is refused,\n"
            "exit 2), with the same options.\n"
            "TARGET's extension picks the format: .gif (one animated file per\n"
            "direction, TARGET without its extension + \"_gif/DD.gif\"), .pcx, .bmp or\n"
            ".png (numbered frames in \"_pcx/DD/\", \"_bmp/DD/\", \"_png/DD/\"), .dc6 (a\n"
            "DCC converted, or a DC6 unchanged) or .dcc (a DCC unchanged). With -C DIR\n"
            "each NAME is written at its game path below DIR with the extension of\n"
            "--format (default gif). NAME may hold * and ?, matched without regard\n"
            "to case against the archive's (listfile); with --game against the list\n"
            "files of the game's archives, and with --local the mod folder's files\n"
            "too, each matching file once.\n"
            "\n"
            "  --direction D|all  the display direction to export (default 0)\n"
            "  --width W --height H  picture size (default: the frames' bounding box)\n"
            "  --scale        scale the box to fit the picture\n"
            "  --opaque       no transparent index\n"
            "  --box          outline each frame's box\n"
            "  --full-size    every frame as the whole picture\n"
            "  --pages        the pages of a DC6 instead of its frames\n"
            "  --delay N      frame delay in 1/100 s (default 1)\n"
            "  --sheet        with .png: one sprite sheet and a JSON file beside it\n"
            "                 (\"_sheet/DD.png\", with all directions \"_sheet/all.png\")\n"
            "  --palette actN|PATH, --index PATH, --shift PATH, --pl2 PATH, --map N\n"
            "                 the colours, as for the other sprite commands (default:\n"
            "                 act 1's palette from the archives)\n"
            "  --variant CC=VARIANT  for COF files, component CC's variant (default:\n"
            "                 the first found)\n"
            "  -j N           files exported at once (default: the processor count)\n"
            "\n"
            "A batch goes on after a file that fails, reports each failure and exits\n"
            "with 1 when any failed; a single file exits as the other commands do.\n",
            RunExport},
    Command{"import", "make a DC6 or DCC sprite from PNG, GIF, BMP or PCX pictures or a sprite sheet",
            "Usage: quillet import SOURCE... -o OUT.dc6|OUT.dcc [--directions N] [--origin X,Y]\n"
            "                      [--dither none|ordered|diffusion] [--transparent R,G,B]\n"
            "                      [--palette actN|PALDAT] [--pl2 PL2] [--game [DIR]]\n"
            "\n"
            "SOURCE is a sprite sheet's JSON as quillet export --sheet writes it (its\n"
            "directions, frames, boxes and anchor), a folder of numbered frames\n"
            "(000.png, 001.bmp, ...; PNG, BMP, PCX or GIF), a folder of numbered\n"
            "direction folders, folders or GIFs one per direction (in the order the\n"
            "viewer shows directions, as the export numbers them), or pictures, each\n"
            "a frame, split by --directions N into directions in the file's order.\n"
            "\n"
            "Colours: a picture indexed with exactly the target palette keeps its\n"
            "indexes; any other goes to the nearest palette colour (CIELAB), never\n"
            "index 0, which is transparent. Transparent: alpha below 128, a tRNS\n"
            "entry, a GIF's transparent index, or the colour of --transparent; an\n"
            "indexed picture that says nothing has index 0 transparent.\n"
            "Offsets: from the sheet's anchor (export and import keep Left and Top),\n"
            "or --origin X,Y (the picture's pixel at the sprite's origin; a cut frame\n"
            "keeps its place from the PNG's oFFs or the PCX's box); else Left = Top = 0.\n"
            "Frames from pictures are cut to their non-transparent pixels.\n"
            "\n"
            "  --directions N  the number of directions (1 to 32)\n"
            "  --origin X,Y    the sprite's origin in the pictures\n"
            "  --dither MODE   none (default), ordered or diffusion\n"
            "  --transparent R,G,B  this colour is transparent\n"
            "  --palette, --pl2  the target colours, as for the other sprite commands;\n"
            "                 act N's palettes come from --game's archives\n"
            "\n"
            "A DCC cell holds at most four colours; a cell with more keeps its four\n"
            "most used and says so (a warning, exit 0). Nothing is written when a\n"
            "source is damaged, missing or does not fit (exit 2; 1 for a missing file).\n",
            RunImport},
    Command{"dt1", "show a DT1 tile set's headers or draw a tile",
            "Usage: quillet dt1 info FILE | ARCHIVE NAME | --game [DIR] NAME\n"
            "       quillet dt1 render FILE | ARCHIVE NAME | --game [DIR] NAME --tile N\n"
            "                          [colour options of the sprite commands] -o OUT\n"
            "\n"
            "info prints the file header and every tile's header with the field names\n"
            "of the program's information pane. Damage is reported; the sound tiles\n"
            "are still shown.\n"
            "\n"
            "render draws tile N (default 0) as the viewer does, through the level\n"
            "colour map (map 31 of act 1's .pl2 at start, or --pl2 with --map), on\n"
            "index 0, in a picture that holds its blocks and its anchor point; the\n"
            "anchor's place is printed. --game opens the game folder's archives (DIR,\n"
            "else the folder the program finds); --local looks in the working\n"
            "directory (the mod folder) first.\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n",
            RunDt1},
    Command{"ds1", "show a DS1 level map's layout or draw the whole level",
            "Usage: quillet ds1 info FILE | ARCHIVE NAME | --game [DIR] NAME [--local] | --mod DIR NAME\n"
            "                   [--level-type T] [--mask M]\n"
            "       quillet ds1 render ... [--layers floor,wall,roof,shadow]\n"
            "                   [colour options of the sprite commands] -o OUT\n"
            "\n"
            "The map's tile files come from the level tables as the viewer takes them:\n"
            "the preset whose file columns name the map gives the mask of files\n"
            "(--mask overrides it; -1 is all) and its LevelId, whose LevelType in\n"
            "levels.txt is the level type; for LevelId 0 (or no preset) the level type\n"
            "whose File columns name most of the tile files the map lists itself; else\n"
            "1. --level-type T overrides it. Use --game (with --local for a mod) or\n"
            "--mod so that the tables and tile files are found. Tile files that are\n"
            "missing are named in one warning.\n"
            "\n"
            "info prints the version, size and layers, the tile files loaded and the\n"
            "number of cell entries no loaded file holds (those are not drawn).\n"
            "\n"
            "render draws the whole level as the DS1 view does, only the kinds of\n"
            "tiles --layers names, on index 0; the map anchor's place is printed. A\n"
            "map of which not one tile is found is reported and nothing is written\n"
            "(exit 1).\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n",
            RunDs1},
    Command{"cof", "show a COF composite's layers and components or draw a composed frame",
            "Usage: quillet cof info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                        [--direction D] [--variant CC=VARIANT]...\n"
            "       quillet cof render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [--direction D] [--frame F] [--variant CC=VARIANT]...\n"
            "                          [COLOURS] -o OUT\n"
            "\n"
            "info prints the header, every layer (component code, weapon class,\n"
            "shadow, selectable, blended, draw effect), the speed, the components\n"
            "found and missing and the variants known; with --direction, the\n"
            "bounds of that display direction and the box of each of its frames.\n"
            "\n"
            "render composes frame F (default 0) of display direction D (default 0)\n"
            "into a picture of the direction's bounding box, its corner at the\n"
            "picture's origin, filled with the background index.\n"
            "OUT.png is written as a PNG indexed with the colours drawn with, OUT.ppm\n"
            "as a binary PPM (any case); another ending is refused (exit 2).\n\n"
            "\n"
            "The components are looked for as the program does: in the archives\n"
            "(and with --local the mod folder), or for a FILE at\n"
            "ROOT/TOKEN/COF/NAME.cof in ROOT/TOKEN/CC/ beside it. Each component\n"
            "takes the first variant there is of it; --variant HD=LIT picks another\n"
            "(HD, TR, LG, RA, LA, RH, LH, SH, S1..S8), None leaves it out. A name\n"
            "that does not end in .cof is refused.\n",
            RunCof, true},
    Command{"pcx", "show a PCX picture's header or draw it",
            "Usage: quillet pcx info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet pcx render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [COLOURS] -o OUT\n"
            "\n"
            "info prints the header's fields and whether the picture carries its own\n"
            "256-colour palette. A file that is no PCX, or a damaged one, is reported\n"
            "(exit 2).\n"
            "\n"
            "render draws the picture at its size, in its own palette;\n"
            "with colour options, or for a picture without a palette, in the colours\n"
            "they choose. OUT.png is written as a PNG indexed with those colours (RGB\n"
            "for a 24-bit picture), OUT.ppm as a binary PPM (any case); another\n"
            "ending is refused (exit 2).\n",
            RunPcx, true},
    Command{"bmp", "show a BMP picture's headers or draw it",
            "Usage: quillet bmp info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet bmp render FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "                          [COLOURS] -o OUT\n"
            "\n"
            "info prints the headers' fields and the size of the colour table. A file\n"
            "that is no BMP, or a damaged one, is reported (exit 2).\n"
            "\n"
            "render draws the picture at its size in its own colours (the colour\n"
            "table of 1, 4 and 8-bit pictures); with colour options, in the colours\n"
            "they choose (24 and 32-bit pictures in their nearest ones). OUT.png is\n"
            "written as a PNG, indexed with the colour table or chosen colours, RGB\n"
            "for a 24 or 32-bit picture in its own colours; OUT.ppm as a binary PPM\n"
            "(any case); another ending is refused (exit 2).\n",
            RunBmp, true},
    Command{"tbl", "dump a string table as text lines, or build one",
            "Usage: quillet tbl dump FILE|ARCHIVE NAME|--game [DIR] NAME [--local] [-o OUT.tsv]\n"
            "       quillet tbl build IN.tsv -o OUT.tbl\n"
            "\n"
            "dump writes one KEY<TAB>TEXT line per string of a .tbl string table, in\n"
            "the table's order, to standard output or OUT.tsv. In keys and texts a\n"
            "backslash is written \\\\, a tab \\t, a line break \\n (\\r for a carriage\n"
            "return), a colour code (the bytes 0xFF 'c') \\c, so \"\\c1\" is colour 1,\n"
            "and other control bytes \\xHH.\n"
            "\n"
            "build reads such lines and writes a string table the game reads: its\n"
            "hash part is laid out as the game looks keys up. A dump of the result\n"
            "gives the same lines back.\n",
            RunTbl},
    Command{"wav", "show a sound's format and length or draw its waveform",
            "Usage: quillet wav info FILE|ARCHIVE NAME|--game [DIR] NAME [--local]\n"
            "       quillet wav render FILE|ARCHIVE NAME|--game [DIR] NAME [--local] -o OUT\n"
            "\n"
            "info prints the sound's format, channels, sample rate, sample size,\n"
            "frames and length. render draws its waveform, one band per channel,\n"
            "each column from the lowest to the highest sample it covers, as\n"
            "OUT.png or OUT.ppm. Sounds in the archives are read as the game reads\n"
            "them, their ADPCM or Huffman compression undone. A sound whose data\n"
            "runs past the end of the file is shown as far as it goes, with a\n"
            "warning.\n",
            RunWav},
    Command{"find", "find files by name in every source at once",
            "Usage: quillet find PATTERN [--game [DIR]] [--local] [ARCHIVE...]\n"
            "\n"
            "Prints NAME<TAB>SOURCE for every file whose name holds PATTERN, or with\n"
            "* (any run of characters) and ? (one) matches it whole, without regard\n"
            "to case; \\ and / are alike. The sources are the game folder's archives\n"
            "with --game (each names the files its list file gives that it holds),\n"
            "the mod folder (the working directory) with --local, and each ARCHIVE\n"
            "named. A name one source lists twice is printed once; a name in two\n"
            "sources once for each. When nothing matches it says so and exits 1.\n",
            RunFind},
    Command{"diff", "list what a mod folder changes against the game's archives",
            "Usage: quillet diff --game [DIR] [MODDIR] [--all] [--json]\n"
            "\n"
            "Prints one tab-separated line per file below MODDIR's data folder\n"
            "(default: the working directory): its state, its game path and the\n"
            "archive that holds the game's copy. States: added (no archive has it),\n"
            "overriding (the first archive that has it, in the game's order, holds\n"
            "other bytes), same (byte-identical to that archive's copy). A summary\n"
            "line follows.\n"
            "\n"
            "  --all   also list the archives' files the mod leaves alone (untouched)\n"
            "  --json  the same as one JSON object: files and summary\n",
            RunDiff},
    Command{"pack", "build a patch archive from a mod folder",
            "Usage: quillet pack MODDIR -o ARCHIVE.mpq [--compress implode|zlib|bzip2|none]\n"
            "                    [--changed-only] [--listfile FILE] [--game DIR]\n"
            "                    [--hash-table-size N]\n"
            "\n"
            "Writes every file below MODDIR's data folder under its game path into a\n"
            "new archive of the kind the game reads: 4096-byte sectors, each file\n"
            "stored as it is when compression would not shrink it, a (listfile) and\n"
            "(attributes) with each file's CRC32 and time. The archive is written\n"
            "beside ARCHIVE.mpq and takes its place only when complete.\n"
            "\n"
            "  --compress METHOD   implode (default, the game's own), zlib, bzip2, none\n"
            "  --changed-only      only files that diff calls added or overriding\n"
            "  --listfile FILE     pack the game paths FILE names (one a line), from MODDIR\n"
            "  --game DIR          the game folder --changed-only compares with\n"
            "  --hash-table-size N the hash table's entries (a power of two); default:\n"
            "                      room for the files and a third again\n",
            RunPack},
    Command{"add", "add or replace files in an archive",
            "Usage: quillet add ARCHIVE FILE... [--as NAME] [--compress METHOD]\n"
            "\n"
            "Adds each FILE under its path as given (\"/\" read as \"\\\"), or one FILE under\n"
            "NAME, replacing a file of the same name. The list file and the\n"
            "attributes follow. The archive is written anew beside itself and\n"
            "takes its old place only when complete.\n",
            RunAdd},
    Command{"remove", "remove files from an archive",
            "Usage: quillet remove ARCHIVE NAME...\n"
            "\n"
            "Marks each named file's entry deleted (its bytes stay as a hole until\n"
            "compact) and updates the list file and the attributes, safely as add.\n",
            RunRemove},
    Command{"compact", "rewrite an archive without its holes",
            "Usage: quillet compact ARCHIVE\n"
            "\n"
            "Rewrites the archive with its files' stored bytes one after the other,\n"
            "without the space of removed or replaced files, safely as add.\n",
            RunCompact},
};

// The stream is the caller's choice: RunQuillet passes stdout when the overview was asked for and
// stderr when it follows a mistake, so that a mistake puts nothing into a pipe reading the output.
void PrintOverview(std::FILE* out) {
    // fputs reads up to a terminating null, which a string_view does not promise. It works here
    // because the view covers a whole string literal. Text cut from a longer string, or built at
    // run time, would have to be written with fwrite and its length.
    std::fputs(Overview.data(), out);
    // Each %.*s takes a length and then a pointer, and the length must be an int, hence the casts.
    // The name is padded to 9 characters: after the two leading blanks "cat" gets six more and
    // "compact" two, then one blank follows, so the summaries begin in column 13. A name longer
    // than 9 is not cut but pushes its own summary to the right, so such a command calls for a
    // wider field.
    for (const auto& c : CommandTable)
        std::fprintf(out, "  %-9.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
    std::fputs(StatusText.data(), out);
}

}  // namespace

// The table is local to this file, and this view lets other code read it. The array lasts as long
// as the program and is const, so the span stays valid wherever it is kept and its entries cannot
// be changed through it.
std::span<const Command> Commands() { return CommandTable; }

// Looks at every argument, whatever its position, so "extract a.mpq x --help" asks for help and
// extracts nothing. A word meant as an option's value counts too, which means no command can give
// -h a meaning of its own. The match is exact: "--HELP" and a plain "help" are passed on to the
// command. An empty list gives false.
bool WantsHelp(const Arguments& args) {
    for (auto a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Prints to standard output and answers StatusOk when the table has the name, spelled exactly so.
// Both forms of asking end here: "quillet help cat" and "quillet cat --help" give the same text.
// The command's run function is not called.
int PrintCommandHelp(std::string_view command) {
    for (const auto& c : CommandTable)
        if (c.name == command) {
            // Written by length, so unlike the fputs below it does not depend on a terminating
            // null.
            std::fwrite(c.help.data(), 1, c.help.size(), stdout);
            // The shared text on sources and colours goes between the command's own help and the
            // exit statuses, and brings its own empty line before it. It is printed by the flag
            // alone: dt1, ds1, export and import also take colour options, but their entries do
            // not set the flag and their help only refers to the sprite commands.
            if (c.spriteOptions) std::fwrite(SpriteOptionsText.data(), 1, SpriteOptionsText.size(), stdout);
            std::fputs(StatusText.data(), stdout);
            return StatusOk;
        }
    // No entry has this name and nothing has been printed, so the caller has to tell the user.
    // RunQuillet does so with the overview.
    return StatusFailed;
}

// Writes the problem and a pointer to the command's help on standard error. It does not end the
// program: it returns StatusFailed so that a caller can return the result directly or keep it as
// its status, as ExtraNumber does. For the command dt1 and the problem "--tile needs a number from
// 0" the lines are "quillet dt1: --tile needs a number from 0" and "Try 'quillet dt1 --help'."
int UsageError(std::string_view command, std::string_view problem) {
    // The three length and pointer pairs must follow the order in the format: command, problem,
    // command. The compiler need not catch a mismatch, and printf's behaviour is then undefined.
    // As the lengths are given, neither view has to end in a null.
    std::fprintf(stderr, "quillet %.*s: %.*s\nTry 'quillet %.*s --help'.\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(problem.size()), problem.data(), static_cast<int>(command.size()),
                 command.data());
    return StatusFailed;
}

// Expects the arguments without the program's own name, as main passes them, so args[0] is the
// command. The cases are tried in a fixed order: no arguments, a request for help, a command of
// the table, and last an unknown word. The return value is what main hands back as the exit
// status.
int RunQuillet(const Arguments& args) {
    // Must come first, since the lines below read args[0]. Running the program with no command
    // counts as a mistake, so the overview goes to standard error and the status is StatusFailed,
    // unlike the same text after --help.
    if (args.empty()) {
        PrintOverview(stderr);
        return StatusFailed;
    }
    // These words count as a request for the program's help only in first place; after a command's
    // name WantsHelp looks for the two options. All three take a command name next, so "quillet -h
    // cat" does the same as "quillet help cat".
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // Only the second word is used: "help cat list" shows cat alone. When the name is found
        // its help is already printed and the first branch just gives the status. Otherwise the
        // comma expression prints the overview and then yields StatusFailed. The overview is all
        // the user sees in that case, without a line naming the unknown word. "quillet help help"
        // ends that way too, as the table has no such entry.
        if (args.size() > 1) return PrintCommandHelp(args[1]) == StatusOk ? StatusOk : (PrintOverview(stderr), StatusFailed);
        PrintOverview(stdout);
        return StatusOk;
    }
    for (const auto& c : CommandTable) {
        // Compared exactly, with regard to case and without abbreviations: "Cat" and "ext" both
        // run through the whole table and end as unknown commands.
        if (c.name != args[0]) continue;
        // A copy without the command's name, so that a command counts its own arguments from 0:
        // {cat, a.mpq, x.txt} becomes {a.mpq, x.txt}. A command given alone gets an empty list, so
        // a run function must not read its first argument unchecked.
        Arguments rest(args.begin() + 1, args.end());
        // Tested before the command runs, so that asking for help opens and changes nothing, even
        // for commands such as remove or compact. The name comes from the table itself, so this
        // lookup finds its entry.
        if (WantsHelp(rest)) return PrintCommandHelp(c.name);
        // The result is passed on unchanged. Each run function therefore has to report its own
        // faults and return a finished exit status, since nothing is added after it.
        return c.run(rest);
    }
    // Any first word the table lacks ends here, an option put before the command included:
    // "quillet --local find x" complains about '--local'. The word is shown as typed, in quotes,
    // so that an empty argument can be seen as ''. The second line break leaves an empty line
    // before the overview.
    std::fprintf(stderr, "quillet: unknown command '%.*s'\n\n", static_cast<int>(args[0].size()), args[0].data());
    // The overview takes the place of UsageError's hint, which would point to the help of a
    // command that does not exist.
    PrintOverview(stderr);
    return StatusFailed;
}

}  // namespace kq::cli
