#pragma once
// Turning pictures into a sprite's frames: the sources an import takes (a
// sprite sheet's JSON, folders of numbered frames, GIFs one per direction,
// or a list of pictures), their colours put on the target palette, each
// frame's box and its offsets, and the DC6 file made from them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "export/palette_mapping.h"
#include "platform/fault.h"

namespace kq {

enum class SpriteTarget { Dc6, Dcc };

// One frame: `height` rows of `width` palette indexes, 0 transparent, and
// its offsets as the target format keeps them (DC6 Left and Top; DCC
// xoffset and yoffset).
struct ImportedFrame {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> pixels;
};

// Frames in file order: direction d's frame f is frames[d * framesPerDirection + f].
struct ImportedSprite {
    int directions = 0;
    int framesPerDirection = 0;
    std::vector<ImportedFrame> frames;
};

struct ImportRequest {
    // Local paths: one sheet's JSON; folders of numbered frames (or one
    // folder of numbered direction folders); GIFs, one per direction; or
    // pictures, the frames in order.
    std::vector<std::string> sources;
    SpriteTarget target = SpriteTarget::Dc6;
    // 0: as the sources give them. Over a sequence of pictures, the frames
    // are split into this many directions in the file's order.
    int directions = 0;
    // The picture's pixel that is the sprite's origin.
    std::optional<std::array<int, 2>> origin;
    MappingOptions mapping;
};

// `palette`: the target palette's 256 red, green, blue triples.
Result<ImportedSprite> ImportSprite(const ImportRequest& request, std::span<const std::uint8_t, 768> palette);

// The frames put on the palette and placed, from pictures already read (one
// direction after another in display order when `displayOrder`, else in the
// file's order).
Result<ImportedSprite> SpriteFromPictures(const std::vector<std::vector<ImportPicture>>& directions,
                                          const ImportRequest& request, PaletteMapper& mapper, bool displayOrder,
                                          const std::string& name);

// The whole DC6 file through the project's DC6 writer.
Result<std::vector<std::uint8_t>> BuildImportedDc6(const ImportedSprite& sprite, const std::string& name);
// The whole DCC file through the DCC encoder (sprites/dcc_encoder.h); the
// palette measures colours when a cell holds more than four. The count of
// such cells, whose colours were reduced, goes to `reducedCells`.
Result<std::vector<std::uint8_t>> EncodeImportedDcc(const ImportedSprite& sprite, const std::string& name,
                                                    const std::array<std::uint8_t, 768>& palette,
                                                    std::size_t* reducedCells = nullptr);

}  // namespace kq
