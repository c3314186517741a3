// quillet dcc: a DCC animation's headers, or one of its frames as a picture.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/quillet.h"
#include "cli/fault_report.h"
#include "platform/fault_text.h"
#include "cli/sprite_command_line.h"
#include "cli/sprite_kind.h"
#include "sprites/dcc_file.h"

namespace kq::cli {

namespace {

// Shows what a DCC animation holds, or draws one of its frames. RunDcc parses the command line and
// picks one of two paths. RunInfo reads the bytes and prints the file header, then every direction
// followed by its frames. RunRender settles the colors, reads the bytes from the same opened
// source, decodes the one direction asked for into a DC6 and hands that to RenderFrame. Both paths
// turn away another kind of file and a file-wide fault before they use any header value.
constexpr std::string_view CommandName = "dcc";

// Brings fields of differing integer widths to the one type %li expects, as printf does not
// convert its arguments. The value has to fit long, which is 32 bits wide on Windows.
long Signed(std::int64_t value) { return static_cast<long>(value); }
// Needs no cast: unsigned long has at least 32 bits on every platform, so the value is kept whole
// for %lu.
unsigned long Unsigned(std::uint32_t value) { return value; }

void PrintFileHeader(const DccFile& file) {
    const DccFileHeader& h = file.Header();
    std::printf("file_signature\t= %i\n", h.file_signature);
    std::printf("version\t= %i\n", h.version);
    std::printf("directions\t= %i\n", file.GetDirectionCount());
    std::printf("frames_per_dir\t= %li\n", Signed(file.GetFramesPerDirection()));
    std::printf("tag\t\t= %li\n", Signed(h.tag));
    std::printf("coded_size\t= %li\n", Signed(h.coded_size));
    for (int d = 0; d < file.GetDirectionCount(); ++d)
        std::printf("direction %d offset\t= %lu\n", d, Unsigned(h.direction_offsets[d]));
}

void PrintWidthCode(const char* name, std::uint32_t code) {
    // The code is an index into BitWidthTable, and both the code and the width found there are
    // printed. The mask keeps the index within 0 to 15: a code of 18 would be printed as 18 but
    // looked up as entry 2.
    std::printf("   %s= %2lu  (%2i bits)\n", name, Unsigned(code), BitWidthTable[code & 15]);
}

void PrintDirectionHeader(const DccFile& file, int d) {
    const DccDirectionRecord& dir = file.Direction(d);
    std::printf("\nDirection %d at offset %lu:\n", d, Unsigned(file.Header().direction_offsets[d]));
    std::printf("   outsize_coded\t\t= %li\n", Signed(dir.outsize_coded));
    std::printf("   compression_flag\t= %li\n", Signed(dir.compression_flag));
    PrintWidthCode("variable0_bits\t\t", dir.variable0_bits);
    PrintWidthCode("width_bits\t\t", dir.width_bits);
    PrintWidthCode("height_bits\t\t", dir.height_bits);
    PrintWidthCode("xoffset_bits\t\t", dir.xoffset_bits);
    PrintWidthCode("yoffset_bits\t\t", dir.yoffset_bits);
    PrintWidthCode("optional_data_bits\t", dir.optional_data_bits);
    PrintWidthCode("coded_bytes_bits\t", dir.coded_bytes_bits);
    const DccBox& box = dir.box;
    std::printf("   box \t\t= (%li, %li) -> (%li, %li)\n", Signed(box.left), Signed(box.top), Signed(box.right),
                Signed(box.bottom));
    // Both edges belong to the box, hence the + 1: left -10 and right 9 make a width of 20. The
    // first operand is widened before the subtraction, so the difference is taken in 64 bits.
    std::printf("   box width, height\t= %li, %li\n", Signed(std::int64_t{box.right} - box.left + 1),
                Signed(std::int64_t{box.bottom} - box.top + 1));
    std::printf("   left, bottom\t\t= %li, %li\n", Signed(box.left), Signed(box.bottom));
    std::printf("data = %06llx\n", static_cast<unsigned long long>(dir.dataBitPosition));
}

// Frames count from 0 within their direction, so the same number returns under each direction and
// the heading has to name both.
void PrintFrameHeader(const DccFile& file, int d, int frame) {
    const DccFrameRecord& f = file.Frame(d, frame);
    std::printf("\nFrame %d (direction %d):\n", frame, d);
    std::printf("variable0 = %lu\n", Unsigned(f.variable0));
    std::printf("width = %lu\n", Unsigned(f.width));
    std::printf("height = %lu\n", Unsigned(f.height));
    std::printf("xoffset = %li\n", Signed(f.xoffset));
    std::printf("yoffset = %li\n", Signed(f.yoffset));
    std::printf("optional_data = %lu\n", Unsigned(f.optional_data));
    std::printf("coded_bytes = %lu\n", Unsigned(f.coded_bytes));
    std::printf("frame_top_down = %li\n", Signed(f.frame_top_down));
    std::printf("box = (%li, %li) - (%li, %li)\n", Signed(f.box.left), Signed(f.box.top), Signed(f.box.right),
                Signed(f.box.bottom));
}

int RunInfo(const SourceArgs& source) {
    // Declared ahead of the DccFile built on its data pointer, and so destroyed after it.
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(CommandName, source, bytes, name); status != StatusOk) return status;
    if (int status = RefuseOtherKind(CommandName, SpriteKind::Dcc, name, bytes); status != StatusOk) return status;
    // A damaged file is reported on stderr and has no directions: its header
    // is not shown, it would contradict the report.
    const DccFile file(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    if (const auto fault = file.FileFault()) return ReportFault(CommandName, *fault);
    PrintFileHeader(file);
    for (int d = 0; d < file.GetDirectionCount(); ++d) {
        PrintDirectionHeader(file, d);
        for (int f = 0; f < file.GetFramesPerDirection(); ++f) PrintFrameHeader(file, d, f);
    }
    // Output is buffered, so a full disk or a closed pipe may show only at this flush.
    if (std::fflush(stdout) != 0) return StatusFailed;
    return file.Damage().empty() ? StatusOk : StatusFailed;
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
    if (status = RefuseOtherKind(CommandName, SpriteKind::Dcc, name, bytes); status != StatusOk) return status;
    DccFile file(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    if (const auto fault = file.FileFault()) return ReportFault(CommandName, *fault);
    // Has to pass before the direction and frame from the command line are used as indexes below.
    if (!HasFrame(CommandName, name, file.GetDirectionCount(), file.GetFramesPerDirection(), options))
        return StatusFailed;
    // A damaged direction builds a DC6 without frames: an error; a missing
    // PixelMask stream is a warning, the frame is still drawn.
    if (const DccDecodeNotes notes = file.DecodeDirection(options.direction, 0, 1); notes.fault) {
        // The returned status decides: StatusOk lets the drawing go on, anything else ends the
        // command here.
        const int reported = ReportFault(CommandName, *notes.fault);
        if (reported != StatusOk) return reported;
    }
    const Dc6File* dc6 = file.GetFileDirectionDc6(options.direction);
    // The null test comes first because the last test dereferences dc6. That last test compares
    // with the frames decoding really gave, where HasFrame went by the count in the DCC.
    if (!dc6 || !file.DirectionDamage(options.direction).empty() || options.frame >= dc6->GetFrameCount())
        return StatusFailed;
    // The DC6 holds this one direction, so the frame number is used as it is: direction 3, frame 5
    // is frame 5 here, with no direction times frame count added.
    return RenderFrame(CommandName, *dc6, options.frame, name, options.output, colors.Colors());
}

}  // namespace

int RunDcc(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine(CommandName, args, status);
    if (!line) return status;
    return line->render ? RunRender(*line) : RunInfo(line->source);
}

}  // namespace kq::cli
