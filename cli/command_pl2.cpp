// quillet pl2: a PL2 palette's layout and colours, or its maps as the
// palette viewer draws them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/fault_report.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"
#include "sprites/pl2_pictures.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "pl2";
// Where the game's 13 text-colour maps start, counted from map 0.
constexpr std::size_t TextMapOffset = 0x6B227;
constexpr int TextColorMaps = 13;

// Reports the fault itself and returns true, so callers only have to stop. It must run before
// anything subtracts Pl2PaletteBytes from the size or reads the 256 palette entries.
bool TooShort(const std::string& name, std::size_t size) {
    if (size >= Pl2PaletteBytes) return false;
    ReportFault("pl2", Fault{FaultKind::Damaged, "PL2", name,
                             "it is too short for a PL2 palette: " + std::to_string(size) +
                                 " bytes, 1024 needed for its 256 colours"});
    return true;
}

int RunInfo(const SourceArgs& source) {
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(CommandName, source, bytes, name); status != StatusOk) return status;
    if (TooShort(name, bytes.size())) return StatusFailed;
    // The sizes are unsigned, and the check above keeps this subtraction from wrapping round. A
    // file of exactly 1024 bytes gives 0 maps and 0 bytes left.
    const std::size_t maps = (bytes.size() - Pl2PaletteBytes) / ColorMapBytes;
    const std::size_t rest = (bytes.size() - Pl2PaletteBytes) % ColorMapBytes;
    std::printf("Size:\t\t%zu\n", bytes.size());
    std::printf("Maps:\t\t%zu whole, %zu bytes after the last\n", maps, rest);
    std::printf("Frames:\t\t%d\n", Pl2FrameCount(bytes.size()));
    // The offset counts from map 0, which follows the palette, so the palette's 1024 bytes are
    // added: 1024 + 438823 = 439847.
    const std::size_t textMaps = Pl2PaletteBytes + TextMapOffset;
    // Maps that end exactly at the end of the file still count as held.
    const bool held = textMaps + TextColorMaps * ColorMapBytes <= bytes.size();
    std::printf("Text maps:\t%d at byte %zu (offset %zx)%s\n", TextColorMaps, textMaps, TextMapOffset,
                held ? "" : ", past the end");
    std::printf("\nBase palette (red green blue, 16 a line):\n");
    for (int row = 0; row < 16; ++row) {
        std::printf("%3d:", row * 16);
        for (int i = row * 16; i < row * 16 + 16; ++i) {
            const std::uint8_t* e = bytes.data() + 4 * i;
            std::printf(" %02x%02x%02x", e[0], e[1], e[2]);
        }
        std::printf("\n");
    }
    if (std::fflush(stdout) != 0) return StatusFailed;
    return StatusOk;
}

// Checks the view's name before opening anything, then reads the file, checks the frame, makes the
// file's colours the drawing colours and draws into a 256 by 256 picture.
int RunRender(const SpriteCommandLine& line) {
    std::string view = "grid";
    // The loop does not stop at a match, so the last --view given counts.
    for (const auto& [option, value] : line.extra)
        if (option == "--view") view = std::string(value);
    if (view != "grid" && view != "stack") return UsageError(CommandName, "--view is grid or stack");

    int status = StatusOk;
    auto source = OpenSpriteSource(CommandName, line.source, status);
    if (!source) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (status = source->Read(CommandName, bytes, name); status != StatusOk) return status;
    if (TooShort(name, bytes.size())) return StatusFailed;
    const int frames = Pl2FrameCount(bytes.size());
    // Frames count from 0: with 10 frames, 9 is the last that passes. A file with no frames
    // refuses every number here.
    if (line.options.frame >= frames) {
        std::fprintf(stderr, "quillet pl2: %s has %d frames (maps); there is no frame %d\n", name.c_str(), frames,
                     line.options.frame);
        return StatusFailed;
    }

    // Drawn in the file's own colours, as the viewer draws it.
    LoadedFile file;
    // The palette choice takes a LoadedFile by move, so the bytes are copied into a block of its
    // own. After the choice, file is spent and the data is read from colors.chosenPl2.
    file.bytes = AllocBlock(bytes.size());
    if (!file.bytes) return StatusFailed;
    std::copy(bytes.begin(), bytes.end(), file.bytes.get());
    file.size = static_cast<std::uint32_t>(bytes.size());
    // A PL2 without one whole map is refused by the choice.
    PaletteChoice colors;
    ResetDrawingColors(colors);
    const PaletteChoiceOutcome outcome = ChoosePaletteBytes(colors, PaletteKind::Pl2, std::move(file), name);
    // Faults are printed even if a palette was chosen, so warnings are seen; only the lack of a
    // choice ends the command.
    const int reported = ReportFaults(CommandName, outcome.faults);
    if (!outcome.chosen) return std::max(reported, int{StatusFailed});
    DibBitmap picture(256, 256, 8);
    if (const auto& fault = picture.Problem()) return ReportFault(CommandName, *fault);
    picture.Fill(0);
    // A view into colors, which must stay alive until the drawing is done.
    const std::span<const std::uint8_t> pl2 = colors.chosenPl2.Bytes();
    // The grid is given the bytes of one map, the one --frame picks; the stack is given the whole
    // file with the frame and the picture's height.
    if (view == "grid") DrawMapGrid(picture, Pl2MapBytes(pl2, line.options.frame));
    else DrawPl2MapRows(picture, pl2, line.options.frame, picture.Height());
    return WritePicture(CommandName, line.options.output, picture, colors.entries) ? StatusOk : StatusFailed;
}

}  // namespace

int RunPl2(const Arguments& args) {
    int status = StatusOk;
    // --view is handed over as an extra option of this command; RunRender finds it in line.extra.
    auto line = ParseSpriteCommandLine(CommandName, args, status, {"--view"});
    if (!line) return status;
    return line->render ? RunRender(*line) : RunInfo(line->source);
}

}  // namespace kq::cli
