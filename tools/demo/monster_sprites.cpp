// The DCC sprites of the demo: a ghost floating in 8 directions of 6
// frames, and a torch of one direction whose flame flickers. Each frame is
// cut to its ink, so frames differ in size and offsets; every picture keeps
// to three colours besides the transparent index, which the DCC encoder of
// the tests codes cell by cell.
#include <string>
#include <vector>

#include "sprites/dcc_file.h"
#include "tests/support/dcc_builder.h"
#include "tools/demo/dcc_picture.h"
#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

// Indexes the encoder's alphabet holds (1..61).
constexpr std::uint8_t GhostBody = Colour(2, 12);
constexpr std::uint8_t GhostRim = Colour(2, 6);
constexpr std::uint8_t GhostEyes = Colour(0, 1);

constexpr int GhostCanvas = 40;
constexpr int GhostAnchorX = 20;
constexpr int GhostAnchorY = 36;
// How high the ghost floats in each frame.
constexpr int GhostLift[6] = {0, 1, 2, 3, 2, 1};

Image DrawGhost(int direction, int frame) {
    Image shape(GhostCanvas, GhostCanvas);
    const int cx = GhostAnchorX;
    const int cy = GhostAnchorY - 20 - GhostLift[frame];
    // Head: a disc; skirt: straight sides down to a wavy hem that moves on
    // with every frame.
    for (int y = cy - 8; y <= cy + 12; ++y)
        for (int x = cx - 8; x <= cx + 8; ++x) {
            const int dx = x - cx, dy = y - cy;
            const bool head = dy <= 0 && dx * dx + dy * dy <= 64;
            const int hem = cy + 9 + ((x + frame) / 2 % 2 == 0 ? 2 : 0);
            const bool skirt = dy > 0 && dx >= -8 && dx <= 8 && y <= hem;
            if (head || skirt) shape.Plot(x, y, GhostBody);
        }
    // A rim where the body meets the outside.
    Image image = shape;
    for (int y = 0; y < GhostCanvas; ++y)
        for (int x = 0; x < GhostCanvas; ++x) {
            if (shape.At(x, y) == 0) continue;
            const bool edge = x == 0 || y == 0 || x == GhostCanvas - 1 || y == GhostCanvas - 1 ||
                              shape.At(x - 1, y) == 0 || shape.At(x + 1, y) == 0 || shape.At(x, y - 1) == 0 ||
                              shape.At(x, y + 1) == 0;
            if (edge) image.At(x, y) = GhostRim;
        }
    // The eyes look where the ghost goes; turned away, they are not seen.
    const auto [vx, vy] = Compass[direction];
    if (vy > -500) {
        const int ex = cx + vx * 4 / 1000, ey = cy - 2 + vy * 2 / 1000;
        for (int side : {-3, 2})
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) image.Plot(ex + side + i, ey + j, GhostEyes);
    }
    // A wisp of shadow under the hem, apart from the body.
    for (int x = cx - 6 + GhostLift[frame]; x <= cx + 6 - GhostLift[frame]; ++x) image.Plot(x, GhostAnchorY, GhostRim);
    return image;
}

constexpr std::uint8_t FlameOuter = Colour(1, 10);
constexpr std::uint8_t FlameInner = Colour(1, 15);
constexpr std::uint8_t TorchWood = Colour(0, 4);

constexpr int TorchCanvas = 24;
constexpr int TorchAnchorX = 12;
constexpr int TorchAnchorY = 22;
// Flame height and sway per frame.
constexpr int FlameHeight[8] = {9, 10, 11, 10, 9, 8, 9, 10};
constexpr int FlameSway[8] = {0, 1, 1, 0, -1, -1, 0, 0};

Image DrawTorch(int frame) {
    Image image(TorchCanvas, TorchCanvas);
    for (int y = TorchAnchorY - 8; y <= TorchAnchorY; ++y)
        for (int x = TorchAnchorX - 1; x <= TorchAnchorX; ++x) image.Plot(x, y, TorchWood);
    const int base = TorchAnchorY - 9;
    const int height = FlameHeight[frame];
    for (int k = 0; k < height; ++k) {
        // Widest near the base, leaning with the sway towards the tip.
        const int half = (height - k) * 3 / height;
        const int mid = TorchAnchorX + FlameSway[frame] * k / 4;
        for (int x = mid - half - 1; x <= mid + half; ++x)
            image.Plot(x, base - k, x >= mid - half / 2 - 1 && x <= mid + half / 2 && k < height - 2 ? FlameInner
                                                                                                     : FlameOuter);
    }
    return image;
}

// The file with each direction's outsize_coded as a real file carries it:
// the size of the direction in DC6 form less its frame table and header, so
// the viewer finds no mismatch. The size is what our decoder builds.
Bytes WithMatchingOutsize(const std::vector<std::vector<test::DccPicture>>& pictures) {
    std::vector<test::DccRawDirection> directions;
    for (const auto& frames : pictures) directions.push_back(test::EncodeDccDirection(frames));
    const Bytes first = test::LayOutDcc(directions);
    DccFile decoded("demo.dcc", first.data(), static_cast<std::uint32_t>(first.size()), 0);
    for (std::size_t d = 0; d < directions.size(); ++d) {
        decoded.DecodeDirection(static_cast<int>(d), 0, 1);
        const std::uint32_t built = decoded.Direction(static_cast<int>(d)).dc6Size;
        directions[d].outsize_coded = built - static_cast<std::uint32_t>(pictures[d].size()) - 24;
    }
    return test::LayOutDcc(directions);
}

}  // namespace

Bytes MakeGhostDcc() {
    std::vector<std::vector<test::DccPicture>> directions;
    for (int d = 0; d < 8; ++d) {
        std::vector<test::DccPicture>& frames = directions.emplace_back();
        for (int f = 0; f < 6; ++f) frames.push_back(ToDccPicture(DrawGhost(d, f), GhostAnchorX, GhostAnchorY));
    }
    return WithMatchingOutsize(directions);
}

Bytes MakeTorchDcc() {
    std::vector<test::DccPicture> frames;
    for (int f = 0; f < 8; ++f) frames.push_back(ToDccPicture(DrawTorch(f), TorchAnchorX, TorchAnchorY));
    return WithMatchingOutsize({frames});
}

}  // namespace kq::demo
