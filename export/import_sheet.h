#pragma once
// A sprite sheet as the PNG export writes it: the JSON beside the picture
// gives the cell size, the sprite's origin inside a cell (the anchor) and
// each frame's direction, number, cell and box. Read with nlohmann's JSON
// library; every number is checked before it is used.
#include <string>
#include <vector>

#include "export/import_sprite.h"

namespace kq {

struct SheetFrame {
    int direction = 0;
    int frame = 0;
    int cellX = 0, cellY = 0;  // the cell's corner in the sheet
    int x = 0, y = 0, width = 0, height = 0;  // the frame's box in its cell
};

struct SheetLayout {
    std::string image;  // beside the JSON
    int cellWidth = 0;
    int cellHeight = 0;
    int anchorX = 0;
    int anchorY = 0;
    std::vector<SheetFrame> frames;
};

Result<SheetLayout> ParseSheetLayout(const std::string& json, const std::string& name);

// The frames of the sheet's picture, each its box, placed around the anchor
// (or the request's origin); directions as the JSON numbers them, frames
// 0.. of each. Boxes outside the sheet, missing or repeated frames and
// directions with different counts are faults.
Result<ImportedSprite> SpriteFromSheet(const SheetLayout& layout, const ImportPicture& sheet,
                                       const ImportRequest& request, PaletteMapper& mapper, const std::string& name);

}  // namespace kq
