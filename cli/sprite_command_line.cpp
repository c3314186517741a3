#include "cli/sprite_command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/open_archive.h"
#include "platform/files.h"
#include "sprites/frame_drawing.h"

namespace kq::cli {

namespace {

// The bytes of a local file, or nothing (reported).
std::optional<CountedVector<std::uint8_t>> ReadLocal(std::string_view command, const std::string& path,
                                                     const char* what) {
    auto file = InputFile::Open(path);
    auto size = file ? file->Size() : std::nullopt;
    CountedVector<std::uint8_t> bytes;
    if (size && *size <= 0xFFFFFFFFu) {
        bytes.resize(static_cast<std::size_t>(*size));
        if (file->Read(bytes) == bytes.size()) return bytes;
    }
    std::fprintf(stderr, "quillet %.*s: cannot read %s %s\n", static_cast<int>(command.size()), command.data(), what,
                 path.c_str());
    return std::nullopt;
}

std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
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

}  // namespace

std::optional<SpriteCommandLine> ParseSpriteCommandLine(std::string_view command, const Arguments& args, int& status) {
    auto fail = [&](std::string_view problem) {
        status = UsageError(command, problem);
        return std::nullopt;
    };
    if (args.empty() || (args[0] != "info" && args[0] != "render")) return fail("expected info or render");
    SpriteCommandLine line;
    line.render = args[0] == "render";
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool takesValue = arg == "--direction" || arg == "--frame" || arg == "--palette" || arg == "-o";
        if (!takesValue) {
            if (arg.starts_with("-")) return fail("unknown option " + std::string(arg));
            line.source.push_back(arg);
            continue;
        }
        if (!line.render) return fail(std::string(arg) + " belongs to render");
        if (i + 1 == args.size()) return fail(std::string(arg) + " needs a value");
        const std::string_view value = args[++i];
        if (arg == "--palette") {
            line.options.palette = std::string(value);
        } else if (arg == "-o") {
            line.options.output = std::string(value);
        } else {
            auto number = ParseCount(value);
            if (!number) return fail(std::string(arg) + " needs a number from 0");
            (arg == "--direction" ? line.options.direction : line.options.frame) = *number;
        }
    }
    if (line.source.empty() || line.source.size() > 2) return fail("expected FILE or ARCHIVE NAME");
    if (line.render && line.options.palette.empty()) return fail("render needs --palette PALDAT");
    if (line.render && line.options.output.empty()) return fail("render needs -o OUT.ppm");
    return line;
}

int ReadSprite(std::string_view command, const std::vector<std::string_view>& source,
               CountedVector<std::uint8_t>& bytes, std::string& name) {
    if (source.size() == 1) {
        name = std::string(source[0]);
        auto read = ReadLocal(command, name, "file");
        if (!read) return StatusFailed;
        bytes = std::move(*read);
        return StatusOk;
    }
    auto archive = OpenedArchive::Open(std::string(source[0]));
    if (!archive) return StatusFailed;
    name = std::string(source[1]);
    return archive->ReadFor(command, source[1], bytes);
}

// pal.dat: entries of 3 bytes blue, green, red; entries it does not hold are
// black.
std::optional<std::vector<std::uint8_t>> ReadPalette(std::string_view command, const std::string& path) {
    auto bytes = ReadLocal(command, path, "palette");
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

int RenderFrame(std::string_view command, const Dc6File& file, int n, const std::string& name,
                const std::string& output, const std::vector<std::uint8_t>& rgb) {
    const Dc6FrameHeader h = file.GetFrameHeader(n);
    if (h.width == 0 || h.height == 0) {
        std::fprintf(stderr, "quillet %.*s: frame %d of %s has no pixels (%d x %d)\n", static_cast<int>(command.size()),
                     command.data(), n, name.c_str(), h.width, h.height);
        return StatusFailed;
    }
    DibBitmap picture(h.width, h.height, 8);
    if (!picture.Valid()) return StatusFailed;  // reported on stderr
    picture.Fill(0);
    BlitDc6Frame(file, picture, n, 0, 0);
    if (!WritePpm(output, picture, rgb)) {
        std::fprintf(stderr, "quillet %.*s: cannot write %s\n", static_cast<int>(command.size()), command.data(),
                     output.c_str());
        return StatusFailed;
    }
    return StatusOk;
}

bool HasFrame(std::string_view command, const std::string& name, int directions, int frames,
              const RenderOptions& options) {
    if (options.direction < directions && options.frame < frames) return true;
    std::fprintf(stderr, "quillet %.*s: %s has %d directions of %d frames; there is no direction %d frame %d\n",
                 static_cast<int>(command.size()), command.data(), name.c_str(), directions, frames,
                 options.direction, options.frame);
    return false;
}

}  // namespace kq::cli
