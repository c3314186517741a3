#pragma once
// What the sprite commands (dc6, dcc) share: their command line, reading the
// sprite and the palette, and writing the frame as a PPM picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/quillet.h"
#include "platform/memory.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"

namespace kq::cli {

struct RenderOptions {
    int direction = 0;
    int frame = 0;
    std::string palette;
    std::string output;
};

// "info" or "render", FILE or ARCHIVE NAME, and render's options.
struct SpriteCommandLine {
    bool render = false;
    std::vector<std::string_view> source;
    RenderOptions options;
};

// Reports a usage error under the command's name and returns its status
// when the arguments do not fit.
std::optional<SpriteCommandLine> ParseSpriteCommandLine(std::string_view command, const Arguments& args, int& status);

// FILE, or ARCHIVE NAME: the sprite's bytes and the name to report it by.
// Returns the command's exit status.
int ReadSprite(std::string_view command, const std::vector<std::string_view>& source,
               CountedVector<std::uint8_t>& bytes, std::string& name);

// A local pal.dat as 256 RGB triples (reported when unreadable).
std::optional<std::vector<std::uint8_t>> ReadPalette(std::string_view command, const std::string& path);

// False, with a message naming what the file has, when the sprite has no
// such direction or frame.
bool HasFrame(std::string_view command, const std::string& name, int directions, int frames,
              const RenderOptions& options);

// Frame n of the DC6 in a picture of its own size, written to `output` as a
// binary PPM; transparent pixels take index 0's colour. Returns the exit
// status; `name` is the sprite's name for messages.
int RenderFrame(std::string_view command, const Dc6File& file, int n, const std::string& name,
                const std::string& output, const std::vector<std::uint8_t>& rgb);

}  // namespace kq::cli
