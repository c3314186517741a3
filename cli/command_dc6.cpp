// quillet dc6: a DC6 sprite's headers, or one of its frames as a picture.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "platform/files.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "dc6";

// The bytes of a local file, or nothing (reported).
std::optional<CountedVector<std::uint8_t>> ReadLocal(const std::string& path, const char* what) {
    auto file = InputFile::Open(path);
    auto size = file ? file->Size() : std::nullopt;
    if (!size || *size > 0xFFFFFFFFu) {
        std::fprintf(stderr, "quillet dc6: cannot read %s %s\n", what, path.c_str());
        return std::nullopt;
    }
    CountedVector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (file->Read(bytes) != bytes.size()) {
        std::fprintf(stderr, "quillet dc6: cannot read %s %s\n", what, path.c_str());
        return std::nullopt;
    }
    return bytes;
}

// FILE, or ARCHIVE NAME: the sprite's bytes and the name to report it by.
int ReadSprite(const std::vector<std::string_view>& source, CountedVector<std::uint8_t>& bytes, std::string& name) {
    if (source.size() == 1) {
        name = std::string(source[0]);
        auto read = ReadLocal(name, "file");
        if (!read) return StatusFailed;
        bytes = std::move(*read);
        return StatusOk;
    }
    auto archive = OpenedArchive::Open(std::string(source[0]));
    if (!archive) return StatusFailed;
    name = std::string(source[1]);
    return archive->ReadFor(CommandName, source[1], bytes);
}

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
    std::printf("Direction in file:\t%d\n", direction);
    std::printf("Flipped ?:\t%d\n", h.flipped);
    std::printf("width:\t\t%d\n", h.width);
    std::printf("height:\t%d\n", h.height);
    std::printf("Left:\t\t%d\n", h.left);
    std::printf("Top:\t\t%d\n", h.top);
    std::printf("ignored:\t%d\n", static_cast<int>(h.unused));
    std::printf("ignored:\t%08x\n", h.nextFrame);
    std::printf("len (ignored):\t%d\n", static_cast<int>(h.length));
}

int RunInfo(const std::vector<std::string_view>& source) {
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(source, bytes, name); status != StatusOk) return status;
    const Dc6File file(bytes, name);  // a damaged file is reported on stderr
    PrintHeader(file);
    for (int d = 0; d < file.GetDirectionCount(); ++d)
        for (int f = 0; f < file.GetFramesPerDirection(); ++f) PrintFrameHeader(file, d, f);
    if (std::fflush(stdout) != 0) return StatusFailed;
    return file.Damage().empty() ? StatusOk : StatusFailed;
}

std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

struct RenderOptions {
    int direction = 0;
    int frame = 0;
    std::string palette;
    std::string output;
};

// pal.dat: entries of 3 bytes blue, green, red; entries it does not hold are
// black. As RGB triples for the picture.
std::optional<std::vector<std::uint8_t>> ReadPalette(const std::string& path) {
    auto bytes = ReadLocal(path, "palette");
    if (!bytes) return std::nullopt;
    std::vector<std::uint8_t> rgb(3 * 256, 0);
    const std::size_t count = std::min<std::size_t>(bytes->size() / 3, 256);
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = (*bytes)[3 * i + 2];
        rgb[3 * i + 1] = (*bytes)[3 * i + 1];
        rgb[3 * i + 2] = (*bytes)[3 * i];
    }
    return rgb;
}

bool WritePpm(const std::string& path, const DibBitmap& picture, const std::vector<std::uint8_t>& rgb) {
    const std::string header = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) +
                               "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t index = picture.Bits()[static_cast<std::size_t>(y) * picture.Stride() + x];
            bytes.insert(bytes.end(), rgb.begin() + 3 * index, rgb.begin() + 3 * index + 3);
        }
    ReplacingFileWriter writer;
    return writer.Open(path) && writer.Write(bytes) && writer.Commit();
}

int RunRender(const std::vector<std::string_view>& source, const RenderOptions& options) {
    if (options.palette.empty()) return UsageError(CommandName, "render needs --palette PALDAT");
    if (options.output.empty()) return UsageError(CommandName, "render needs -o OUT.ppm");
    auto rgb = ReadPalette(options.palette);
    if (!rgb) return StatusFailed;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(source, bytes, name); status != StatusOk) return status;
    const Dc6File file(bytes, name);
    if (!file.Damage().empty()) return StatusFailed;  // reported on stderr
    if (options.direction >= file.GetDirectionCount() || options.frame >= file.GetFramesPerDirection()) {
        std::fprintf(stderr, "quillet dc6: %s has %d directions of %d frames; there is no direction %d frame %d\n",
                     name.c_str(), file.GetDirectionCount(), file.GetFramesPerDirection(), options.direction,
                     options.frame);
        return StatusFailed;
    }
    const int n = options.direction * file.GetFramesPerDirection() + options.frame;
    const Dc6FrameHeader h = file.GetFrameHeader(n);
    if (h.width == 0 || h.height == 0) {
        std::fprintf(stderr, "quillet dc6: frame %d of %s has no pixels (%d x %d)\n", n, name.c_str(), h.width,
                     h.height);
        return StatusFailed;
    }
    DibBitmap picture(h.width, h.height, 8);
    if (!picture.Valid()) return StatusFailed;  // reported on stderr
    picture.Fill(0);  // transparent pixels show index 0
    BlitDc6Frame(file, picture, n, 0, 0);
    if (!WritePpm(options.output, picture, *rgb)) {
        std::fprintf(stderr, "quillet dc6: cannot write %s\n", options.output.c_str());
        return StatusFailed;
    }
    return StatusOk;
}

}  // namespace

int RunDc6(const Arguments& args) {
    if (args.empty() || (args[0] != "info" && args[0] != "render"))
        return UsageError(CommandName, "expected info or render");
    const bool render = args[0] == "render";
    std::vector<std::string_view> source;
    RenderOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool takesValue = arg == "--direction" || arg == "--frame" || arg == "--palette" || arg == "-o";
        if (!takesValue) {
            if (arg.starts_with("-")) return UsageError(CommandName, "unknown option " + std::string(arg));
            source.push_back(arg);
            continue;
        }
        if (!render) return UsageError(CommandName, std::string(arg) + " belongs to render");
        if (i + 1 == args.size()) return UsageError(CommandName, std::string(arg) + " needs a value");
        const std::string_view value = args[++i];
        if (arg == "--palette") {
            options.palette = std::string(value);
        } else if (arg == "-o") {
            options.output = std::string(value);
        } else {
            auto number = ParseCount(value);
            if (!number) return UsageError(CommandName, std::string(arg) + " needs a number from 0");
            (arg == "--direction" ? options.direction : options.frame) = *number;
        }
    }
    if (source.empty() || source.size() > 2) return UsageError(CommandName, "expected FILE or ARCHIVE NAME");
    return render ? RunRender(source, options) : RunInfo(source);
}

}  // namespace kq::cli
