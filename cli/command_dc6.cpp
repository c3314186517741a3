// quillet dc6: a DC6 sprite's headers, or one of its frames as a picture.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/fault_report.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "cli/sprite_kind.h"
#include "sprites/dc6_file.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "dc6";

void PrintHeader(const Dc6File& file) {
    const Dc6Header& h = file.GetHeader();
    std::printf("Version:\t%d\n", h.version);
    std::printf("Flags:\t\t%08x\n", h.flags);
    std::printf("Encoding:\t%08x\n", h.encoding);
    std::printf("Pad bytes:\t%08x\n", h.padBytes);
    std::printf("nDirections:\t%08x\n", static_cast<unsigned>(h.nDirections));
    std::printf("nBlocks:\t%08x\n", static_cast<unsigned>(h.nBlocks));
}

void PrintFrameHeader(const Dc6File& file, int direction, int frame) {
    const int n = direction * file.GetFramesPerDirection() + frame;
    const Dc6FrameHeader h = file.GetFrameHeader(n);
    std::printf("\nFrame %d (direction %d, frame %d) at offset %u:\n", n, direction, frame, file.GetFrameOffset(n));
    // A frame left out has no header values to show, only why.
    if (const std::string damage = file.FrameDamage(n); !damage.empty()) {
        std::printf("Left out:\t%s\n", damage.c_str());
        return;
    }
    std::printf("Direction in file:\t%d\n", direction);
    std::printf("Flipped ?:\t%d\n", h.flipped);
    std::printf("width:\t\t%d\n", h.width);
    std::printf("height:\t%d\n", h.height);
    std::printf("Left:\t\t%d\n", h.left);
    std::printf("Top:\t\t%d\n", h.top);
    std::printf("ignored:\t%d\n", static_cast<int>(h.unused));
    std::printf("ignored:\t%08x\n", h.nextFrame);
    std::printf("len (ignored):\t%d\n", static_cast<int>(h.length));
    if (const std::string cut = file.FrameCutShort(n); !cut.empty()) std::printf("Cut short:\t%s\n", cut.c_str());
}

int RunInfo(const SourceArgs& source) {
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(CommandName, source, bytes, name); status != StatusOk) return status;
    if (int status = RefuseOtherKind(CommandName, SpriteKind::Dc6, name, bytes); status != StatusOk) return status;
    const Dc6File file(bytes, name);
    std::optional<Fault> problem = file.FileFault();
    // A file damaged as a whole has no counts to show; its header would
    // contradict the report.
    if (problem && file.GetFrameCount() == 0) return ReportFault(CommandName, *problem);
    PrintHeader(file);
    for (int d = 0; d < file.GetDirectionCount(); ++d)
        for (int f = 0; f < file.GetFramesPerDirection(); ++f) PrintFrameHeader(file, d, f);
    if (std::fflush(stdout) != 0) return StatusFailed;
    if (!problem) return StatusOk;
    // Frames cut short are drawn as far as their codes go: a warning only;
    // a frame left out spoils the file's account.
    problem->severity = file.DamagedFrameCount() == 0 ? FaultSeverity::Warning : FaultSeverity::Error;
    return ReportFault(CommandName, *problem);
}

int RunRender(const SpriteCommandLine& line) {
    const RenderOptions& options = line.options;
    int status = StatusOk;
    auto source = OpenSpriteSource(CommandName, line.source, status);
    if (!source) return status;
    CommandColors colors;
    if (status = ChooseColors(CommandName, line.colors, *source, colors); status != StatusOk) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (status = source->Read(CommandName, bytes, name); status != StatusOk) return status;
    if (status = RefuseOtherKind(CommandName, SpriteKind::Dc6, name, bytes); status != StatusOk) return status;
    const Dc6File file(bytes, name);
    // Damage that leaves no frames, or leaves out the frame asked for, is an
    // error; another frame left out is a warning beside the picture.
    std::optional<Fault> problem = file.FileFault();
    if (problem && file.GetFrameCount() == 0) return ReportFault(CommandName, *problem);
    if (!HasFrame(CommandName, name, file.GetDirectionCount(), file.GetFramesPerDirection(), options))
        return StatusFailed;
    const int n = options.direction * file.GetFramesPerDirection() + options.frame;
    if (const auto frameProblem = file.FrameProblem(n)) return ReportFault(CommandName, *frameProblem);
    if (problem) {
        problem->severity = FaultSeverity::Warning;
        ReportFault(CommandName, *problem);
    }
    return RenderFrame(CommandName, file, n, name, options.output, colors.Colors());
}

}  // namespace

int RunDc6(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine(CommandName, args, status);
    if (!line) return status;
    // Info takes only the source, as it needs neither colours nor frame options.
    return line->render ? RunRender(*line) : RunInfo(line->source);
}

}  // namespace kq::cli
