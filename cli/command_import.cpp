// quillet import: pictures, frame folders, GIFs or a sprite sheet back into a
// DC6 or DCC sprite, on the colours the other sprite commands choose.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "export/import_sprite.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "sprites/color_maps.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "import";

// Reads a whole decimal number with an optional leading minus; a plus sign, a space or any other
// character gives nullopt. The limit of seven characters comes first and keeps the sum within an
// int: the largest text that passes, "9999999", is still far below the int limit. The range is
// checked last, on the signed value.
std::optional<int> ParseInt(std::string_view text, int lowest, int highest) {
    if (text.empty() || text.size() > 7) return std::nullopt;
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    // A lone "-" is empty once its sign is gone; without this test it would come out as 0.
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// "A,B" or "A,B,C" as numbers in range.
template <std::size_t N>
std::optional<std::array<int, N>> ParseList(std::string_view text, int lowest, int highest) {
    std::array<int, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t comma = text.find(',');
        // A comma must follow every number but the last. For N = 2, "10,-5" passes: a comma is
        // found at i = 0 and none at i = 1. "10" fails at i = 0 for want of a comma, and "1,2,3"
        // fails at i = 1 because "2,3" still holds one.
        if ((comma == std::string_view::npos) != (i + 1 == N)) return std::nullopt;
        // When no comma is left, substr(0, npos) takes the whole rest, so the last number needs no
        // case of its own.
        const auto n = ParseInt(text.substr(0, comma), lowest, highest);
        if (!n) return std::nullopt;
        values[i] = *n;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return values;
}

struct CommandLine {
    ImportRequest request;
    std::string output;
    SourceArgs game;
    ColorArgs colors;
};

// Turns the arguments into a CommandLine, or returns nullopt with the exit status in status.
// Status is written only on failure, so the caller sets it beforehand and returns it when there is
// no result. Checks that depend on several options wait until the loop is over, which lets the
// options come in any order.
std::optional<CommandLine> Parse(const Arguments& args, int& status) {
    CommandLine line;
    auto fail = [&](const std::string& problem) {
        status = UsageError(CommandName, problem);
        return std::nullopt;
    };
    // Points at the map number of the latest --index, --shift or --pl2, so that --map applies to
    // the option before it. With "--index a --map 3 --pl2 b --map 2", indexMap becomes 3 and
    // pl2Map 2. It points into line, so line must stay where it is while the loop runs.
    int* lastMap = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool takesValue = a == "-o" || a == "--directions" || a == "--origin" || a == "--dither" ||
                                a == "--transparent" || a == "--palette" || a == "--index" || a == "--shift" ||
                                a == "--pl2" || a == "--map";
        std::string_view value;
        if (takesValue) {
            if (i + 1 == args.size()) return fail(std::string(a) + " needs a value");
            // The value is taken even when it begins with a minus, which "--origin -5,3" needs.
            value = args[++i];
        }
        if (a == "-o") {
            line.output = std::string(value);
        } else if (a == "--directions") {
            const auto n = ParseInt(value, 1, 32);
            if (!n) return fail("--directions takes a number from 1 to 32");
            line.request.directions = *n;
        } else if (a == "--origin") {
            const auto xy = ParseList<2>(value, -1000000, 1000000);
            if (!xy) return fail("--origin takes X,Y");
            line.request.origin = *xy;
        } else if (a == "--dither") {
            if (value == "none") line.request.mapping.dither = DitherMode::None;
            else if (value == "ordered") line.request.mapping.dither = DitherMode::Ordered;
            else if (value == "diffusion") line.request.mapping.dither = DitherMode::Diffusion;
            else return fail("--dither takes none, ordered or diffusion");
        } else if (a == "--transparent") {
            const auto rgb = ParseList<3>(value, 0, 255);
            if (!rgb) return fail("--transparent takes R,G,B, each 0 to 255");
            line.request.mapping.transparentColor =
                std::array<std::uint8_t, 3>{static_cast<std::uint8_t>((*rgb)[0]), static_cast<std::uint8_t>((*rgb)[1]),
                                            static_cast<std::uint8_t>((*rgb)[2])};
        } else if (a == "--palette") {
            line.colors.palette = std::string(value);
        } else if (a == "--index" || a == "--shift" || a == "--pl2") {
            // The path and the map number must be picked by the same option, or a later --map
            // would land on another file's number.
            std::string& path = a == "--index" ? line.colors.index : a == "--shift" ? line.colors.shift : line.colors.pl2;
            path = std::string(value);
            lastMap = a == "--index" ? &line.colors.indexMap : a == "--shift" ? &line.colors.shiftMap : &line.colors.pl2Map;
        } else if (a == "--map") {
            const auto n = ParseInt(value, 1, 1000000);
            if (!lastMap || !n) return fail("--map needs a map number from 1 after --index, --shift or --pl2");
            *lastMap = *n;
        } else if (a == "--game" || a.starts_with("--game=")) {
            // The folder after --game is optional, and a source may be a folder too. The next
            // argument is therefore taken as the game's only if it is a directory with d2data.mpq
            // in it; otherwise the loop meets it again as a source. The "--game=" form, seven
            // characters long, skips this test.
            line.game.game = true;
            if (a.starts_with("--game=")) line.game.gameDir = std::string(a.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && IsDirectory(std::string(args[i + 1])) &&
                     PathExists(std::string(args[i + 1]) + "/d2data.mpq"))
                line.game.gameDir = std::string(args[++i]);
        } else if (a == "--local") {
            line.game.local = true;
        } else if (a.starts_with("-") && a.size() > 1) {
            return fail("unknown option '" + std::string(a) + "'");
        } else {
            line.request.sources.emplace_back(a);
        }
    }
    if (line.request.sources.empty()) return fail("no source given");
    if (line.output.empty()) return fail("no -o OUT.dc6 or OUT.dcc given");
    // The last four characters in lower case, so "HERO.DC6" gives ".dc6". A name shorter than four
    // gives an empty string, which matches neither ending and is refused below.
    const std::string lower = [&] {
        std::string s = line.output.size() >= 4 ? line.output.substr(line.output.size() - 4) : std::string();
        for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        return s;
    }();
    if (lower == ".dc6") line.request.target = SpriteTarget::Dc6;
    else if (lower == ".dcc") line.request.target = SpriteTarget::Dcc;
    else return fail("OUT must end in .dc6 or .dcc");
    if (!line.colors.index.empty() && !line.colors.shift.empty())
        return fail("--index and --shift exclude each other, as in the palette chooser");
    if (line.game.local && !line.game.game) return fail("--local goes with --game");
    return line;
}

int Report(const Fault& fault) {
    std::fprintf(stderr, "%s\n", CommandLineFaultLine(std::string(CommandName), fault).c_str());
    return ExitStatusFor(fault);
}

}  // namespace

// Runs in stages that each end the command on failure: arguments, sprite source, colours,
// conversion, encoding, and writing last. The target is not touched until the finished bytes are
// in memory.
int RunImport(const Arguments& args) {
    int status = StatusOk;
    std::optional<CommandLine> line = Parse(args, status);
    if (!line) return status;

    std::optional<SpriteSource> source = OpenSpriteSource(CommandName, line->game, status);
    if (!source) return status;
    CommandColors colors;
    if (const int s = ChooseColors(CommandName, line->colors, *source, colors); s != StatusOk) return s;
    // 256 colours of three bytes, red first. The conversion and the DCC encoder are both given
    // this same array.
    std::array<std::uint8_t, 768> palette{};
    const PaletteEntries entries = colors.choice.entries;
    for (int i = 0; i < 256; ++i) {
        // Entries are blue, green, red, extra.
        palette[3 * i] = entries[4 * i + 2];
        // Four bytes shrink to three: entry 1 is read from bytes 4 to 6 and written to 3 to 5, so
        // 10, 20, 30 becomes 30, 20, 10.
        palette[3 * i + 1] = entries[4 * i + 1];
        palette[3 * i + 2] = entries[4 * i];
    }

    auto sprite = ImportSprite(line->request, palette);
    if (!sprite) return Report(sprite.error());
    // Only the DCC encoder is handed this counter, so for a DC6 it stays 0 and the warning below
    // is not printed.
    std::size_t reducedCells = 0;
    auto bytes = line->request.target == SpriteTarget::Dc6
                     ? BuildImportedDc6(*sprite, line->output)
                     : EncodeImportedDcc(*sprite, line->output, palette, &reducedCells);
    if (!bytes) return Report(bytes.error());
    // A warning only: the status Report returns is dropped, and the sprite is still written.
    if (reducedCells > 0)
        Report(Fault{FaultKind::Unsupported, "DCC", line->output,
                     FaultDetail("%zu cells held more than the four colours a DCC cell can; each kept its four most "
                                 "used", reducedCells),
                     FaultSeverity::Warning});

    // As every writer, the folders of the target first.
    if (const std::size_t slash = line->output.find_last_of('/'); slash != std::string::npos && slash > 0)
        MakeDirectories(line->output.substr(0, slash));
    // The steps short-circuit, so Commit is reached only after the file was opened and all bytes
    // were written. A failure at any of the three gives the same fault.
    ReplacingFileWriter writer;
    if (!writer.Open(line->output) || !writer.Write(*bytes) || !writer.Commit())
        return Report(Fault{FaultKind::Io, "", line->output, "it cannot be written"});
    return StatusOk;
}

}  // namespace kq::cli
