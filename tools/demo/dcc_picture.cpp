/*
 * Crops a drawn image to its ink and spells each remaining pixel as one palette character, one
 * string per row, for the tests' DCC encoder.
 */
#include "tools/demo/dcc_picture.h"

#include <string>

namespace kq::demo {

test::DccPicture ToDccPicture(const Image& image, int anchorX, int anchorY, DccBottom bottom) {
    const Frame cut = CropToInk(image, anchorX, anchorY);
    test::DccPicture picture;
    for (int y = 0; y < cut.image.height; ++y) {
        std::string row;
        for (int x = 0; x < cut.image.width; ++x) row += test::CharOfPaletteIndex(cut.image.At(x, y));
        picture.rows.push_back(row);
    }
    // Only yoffset depends on bottom: a cut.top of 5 gives 4 for BottomRow and 5 for RowBelow.
    picture.xoffset = cut.left;
    // CropToInk gives the row below the bottom one.
    picture.yoffset = bottom == DccBottom::BottomRow ? cut.top - 1 : cut.top;
    return picture;
}

}  // namespace kq::demo
