// The demo's composed creature: a knight whose COF files (standing, walking,
// attacking, dying) put it together from seven component sprites: an aura
// under its feet drawn blended, legs, torso and head as DCC files, both arms
// and the weapon in its right hand as DC6 files. The head comes as a bare
// head and a horned helmet, the weapon as a sword and an axe. Each COF draws
// the arms before or after the torso as the knight turns.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tools/demo/dcc_picture.h"
#include "tools/demo/demo_content.h"
#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

constexpr const char* Folder = "data\\global\\chars\\DK\\";
constexpr const char* Token = "DK";
constexpr const char* WeaponClass = "1HS";
constexpr int Directions = 8;
// Display direction d of 8 is file direction DisplayToFile[d].
constexpr std::array<int, 8> DisplayToFile = {4, 0, 5, 1, 6, 2, 7, 3};

enum Part { Head = 0, Torso = 1, Legs = 2, RightArm = 3, LeftArm = 4, RightHand = 5, Aura = 8 };

struct Mode {
    const char* code;
    int frames;
    int speed;
};
constexpr Mode Modes[] = {{"NU", 4, 128}, {"WL", 8, 256}, {"A1", 8, 256}, {"DT", 8, 160}};

constexpr int CanvasSize = 96;
constexpr int AnchorX = 48;
constexpr int AnchorY = 84;

// Legs, torso and head are DCC files: their colours keep to the indexes the
// test encoder's alphabet holds (1..61, ramps 0..3).
constexpr std::uint8_t Skin = Colour(3, 11);
constexpr std::uint8_t Eye = Colour(0, 1);
constexpr std::uint8_t Helmet = Colour(0, 9);
constexpr std::uint8_t Horn = Colour(1, 14);
constexpr std::uint8_t Tunic = Colour(2, 10);
constexpr std::uint8_t Belt = Colour(1, 3);
constexpr std::uint8_t Trousers = Colour(1, 8);
constexpr std::uint8_t Boot = Colour(0, 3);
constexpr std::uint8_t Sleeve = Colour(9, 6);
constexpr std::uint8_t Blade = Colour(0, 13);
constexpr std::uint8_t Hilt = Colour(1, 5);
constexpr std::uint8_t AxeHead = Colour(0, 11);
constexpr std::uint8_t Glow = Colour(12, 9);

// Where the parts sit in one frame of a mode.
struct Pose {
    int bob = 0;     // the body raised by this many rows
    int stride = 0;  // the legs apart along the facing, in pixels
    int swing = 0;   // the arms' hands moved along the facing
    int lift = 0;    // the weapon arm raised, 0..10
    int sink = 0;    // the whole body lowered (dying), 0..32
};

Pose PoseOf(const Mode& mode, int f) {
    Pose p;
    const std::string code = mode.code;
    if (code == "NU") {
        p.bob = f == 1 || f == 2 ? 1 : 0;
    } else if (code == "WL") {
        constexpr int strides[8] = {0, 3, 5, 3, 0, -3, -5, -3};
        p.stride = strides[f];
        p.swing = -strides[f];
        p.bob = std::abs(strides[f]) >= 5 ? 0 : 1;
    } else if (code == "A1") {
        constexpr int lifts[8] = {0, 3, 6, 10, 10, 4, 1, 0};
        p.lift = lifts[f];
        p.swing = f >= 4 && f <= 5 ? 6 : 0;
    } else {
        p.sink = f * 4;
        p.lift = f > 2 ? 0 : 2;
    }
    return p;
}

struct Facing {
    int vx, vy;  // the facing (x 1000), screen down is +y
    int rx, ry;  // the knight's right side
};

Facing FacingOf(int fileDirection) {
    const auto [vx, vy] = Compass[fileDirection];
    return {vx, vy, -vy, vx};
}

// A round brush of radius r along the line, in one index.
void Stroke(Image& image, int x0, int y0, int x1, int y1, int r, std::uint8_t index) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int s = 0; s <= steps; ++s) {
        const int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i)
                if (i * i + j * j <= r * r + r) image.Plot(x + i, y + j, index);
    }
}

void Box(Image& image, int x0, int y0, int x1, int y1, std::uint8_t index) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) image.Plot(x, y, index);
}

// Rows of the body from the feet up, lowered while dying.
int BodyY(const Pose& p, int height) { return AnchorY - p.bob + p.sink - height * (32 - p.sink) / 32; }

Image DrawLegs(const Facing& v, const Pose& p) {
    Image image(CanvasSize, CanvasSize);
    const int hip = BodyY(p, 16);
    const int spread = 1 + 3 * std::abs(v.vy) / 1000;
    for (int side : {-1, 1}) {
        const int footX = AnchorX + side * spread + side * p.stride * v.vx / 1000;
        const int footY = AnchorY + side * p.stride * v.vy / 2000;
        Stroke(image, AnchorX + side * spread, hip, footX, footY - 2, 1, Trousers);
        Box(image, footX - 1, footY - 2, footX + 1, footY, Boot);
    }
    return image;
}

Image DrawTorso(const Facing& v, const Pose& p) {
    Image image(CanvasSize, CanvasSize);
    const int half = 3 + 3 * std::abs(v.vy) / 1000;
    const int top = BodyY(p, 31), bottom = BodyY(p, 16);
    Box(image, AnchorX - half, top, AnchorX + half, bottom, Tunic);
    Box(image, AnchorX - half, bottom - 2, AnchorX + half, bottom - 1, Belt);
    return image;
}

Image DrawHead(const Facing& v, const Pose& p, bool horned) {
    Image image(CanvasSize, CanvasSize);
    const int cx = AnchorX + v.vx * 2 / 1000, cy = BodyY(p, 37);
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > 26) continue;
            image.Plot(x, y, horned && dy <= 0 ? Helmet : Skin);
        }
    if (v.vy > -500) {
        const int ex = cx + v.vx * 3 / 1000;
        image.Plot(ex - 2, cy + 1, Eye);
        image.Plot(ex + 2, cy + 1, Eye);
    }
    if (horned)
        for (int side : {-1, 1}) Stroke(image, cx + side * 4, cy - 3, cx + side * 7, cy - 8, 0, Horn);
    return image;
}

// The shoulder and the hand of an arm; side 1 the right arm, -1 the left.
struct Arm {
    int sx, sy, hx, hy;
};

Arm ArmOf(const Facing& v, const Pose& p, int side) {
    const int width = 5 + 3 * std::abs(v.vy) / 1000;
    const int sx = AnchorX + side * v.rx * width / 1000;
    const int sy = BodyY(p, 30) + side * v.ry * 2 / 1000;
    const int swing = side * p.swing;
    int hx = sx + swing * v.vx / 1000, hy = sy + 12 + swing * v.vy / 2000;
    if (side == 1 && p.lift > 0) {
        // Raised ahead of the body.
        hx = sx + (v.vx * p.lift) / 1000;
        hy = sy + 12 - 2 * p.lift + (v.vy * p.lift) / 2000;
    }
    return {sx, sy, hx, hy};
}

Image DrawArm(const Facing& v, const Pose& p, int side) {
    Image image(CanvasSize, CanvasSize);
    const Arm a = ArmOf(v, p, side);
    Stroke(image, a.sx, a.sy, a.hx, a.hy, 1, Sleeve);
    Box(image, a.hx - 1, a.hy, a.hx + 1, a.hy + 1, Skin);
    return image;
}

Image DrawWeapon(const Facing& v, const Pose& p, bool axe) {
    Image image(CanvasSize, CanvasSize);
    const Arm a = ArmOf(v, p, 1);
    // Held upright, tipped forward as the arm rises.
    const int tipX = a.hx + v.vx * (3 + p.lift) / 1000, tipY = a.hy - 16 + p.lift / 2;
    if (axe) {
        Stroke(image, a.hx, a.hy + 2, tipX, tipY, 0, Hilt);
        Box(image, tipX - 3, tipY, tipX + 1, tipY + 4, AxeHead);
    } else {
        Stroke(image, a.hx, a.hy, tipX, tipY, 0, Blade);
        Box(image, a.hx - 2, a.hy, a.hx + 2, a.hy, Hilt);
    }
    return image;
}

Image DrawAura(const Pose& p, int f) {
    Image image(CanvasSize, CanvasSize);
    const int rx = 13 + (f % 2), ry = 4;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x)
            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) image.Plot(AnchorX + x, AnchorY + y + p.sink / 8, Glow);
    return image;
}

using DrawPart = Image (*)(const Facing&, const Pose&, int frame, int variant);

Bytes Dc6Component(const Mode& mode, DrawPart draw, int variant) {
    std::vector<Frame> frames;
    for (int d = 0; d < Directions; ++d)
        for (int f = 0; f < mode.frames; ++f)
            frames.push_back(CropToInk(draw(FacingOf(d), PoseOf(mode, f), f, variant), AnchorX, AnchorY));
    return Encode(Directions, mode.frames, frames);
}

Bytes DccComponent(const Mode& mode, DrawPart draw, int variant) {
    std::vector<std::vector<test::DccPicture>> directions(Directions);
    for (int d = 0; d < Directions; ++d)
        for (int f = 0; f < mode.frames; ++f)
            directions[d].push_back(
                ToDccPicture(draw(FacingOf(d), PoseOf(mode, f), f, variant), AnchorX, AnchorY, DccBottom::RowBelow));
    return test::BuildDcc(directions);
}

struct Component {
    Part part;
    const char* code;
    std::vector<const char*> variants;
    bool dcc;
    DrawPart draw;
};

const std::vector<Component>& Components() {
    static const std::vector<Component> components = {
        {Aura, "S1", {"LIT"}, false, [](const Facing&, const Pose& p, int f, int) { return DrawAura(p, f); }},
        {Legs, "LG", {"LIT"}, true, [](const Facing& v, const Pose& p, int, int) { return DrawLegs(v, p); }},
        {Torso, "TR", {"LIT"}, true, [](const Facing& v, const Pose& p, int, int) { return DrawTorso(v, p); }},
        {Head, "HD", {"LIT", "HRN"}, true, [](const Facing& v, const Pose& p, int, int variant) { return DrawHead(v, p, variant == 1); }},
        {RightArm, "RA", {"LIT"}, false, [](const Facing& v, const Pose& p, int, int) { return DrawArm(v, p, 1); }},
        {LeftArm, "LA", {"LIT"}, false, [](const Facing& v, const Pose& p, int, int) { return DrawArm(v, p, -1); }},
        {RightHand, "RH", {"SWD", "AXE"}, false, [](const Facing& v, const Pose& p, int, int variant) { return DrawWeapon(v, p, variant == 1); }},
    };
    return components;
}

// Per display direction the layers from back to front: the aura and the
// legs first, an arm on the far side before the torso, the head last.
std::vector<std::uint8_t> DrawOrder(const Mode& mode) {
    std::vector<std::uint8_t> order;
    for (int d = 0; d < Directions; ++d) {
        const Facing v = FacingOf(DisplayToFile[d]);
        std::vector<std::uint8_t> row = {Aura, Legs};
        const bool rightBehind = v.ry < 0, leftBehind = v.ry > 0;
        if (rightBehind) row.insert(row.end(), {RightHand, RightArm});
        if (leftBehind) row.push_back(LeftArm);
        row.push_back(Torso);
        if (!leftBehind) row.push_back(LeftArm);
        if (!rightBehind) row.insert(row.end(), {RightArm, RightHand});
        row.push_back(Head);
        for (int f = 0; f < mode.frames; ++f) order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

Bytes MakeCof(const Mode& mode) {
    test::CofSpec layout;
    layout.directions = Directions;
    layout.frames = mode.frames;
    layout.speed = static_cast<std::uint16_t>(mode.speed);
    layout.version = 20;
    const std::int8_t bytes[4] = {-1, -1, 0, 0};
    const std::int32_t values[4] = {-20, -60, 20, 8};
    for (int i = 0; i < 4; ++i) {
        layout.bytes[i] = bytes[i];
        layout.values[i] = values[i];
    }
    for (const Component& c : Components()) {
        test::CofLayerSpec layer;
        layer.component = c.part;
        layer.weaponClass = WeaponClass;
        layer.shadow = c.part == Aura ? 0 : 1;
        layer.selectable = c.part == Aura ? 0 : 1;
        // The aura glows: drawn with the additive table.
        layer.blended = c.part == Aura ? 1 : 0;
        layer.drawEffect = c.part == Aura ? 3 : 0;
        layout.layers.push_back(layer);
    }
    layout.drawOrder = DrawOrder(mode);
    return test::BuildCof(layout);
}

}  // namespace

std::vector<GameFile> MakeComposedCreature() {
    std::vector<GameFile> files;
    for (const Mode& mode : Modes) {
        files.push_back({std::string(Folder) + "COF\\" + Token + mode.code + WeaponClass + ".cof", MakeCof(mode)});
        for (const Component& c : Components())
            for (std::size_t v = 0; v < c.variants.size(); ++v) {
                const std::string name = std::string(Token) + c.code + c.variants[v] + mode.code + WeaponClass;
                const int variant = static_cast<int>(v);
                files.push_back({std::string(Folder) + c.code + "\\" + name + (c.dcc ? ".dcc" : ".dc6"),
                                 c.dcc ? DccComponent(mode, c.draw, variant) : Dc6Component(mode, c.draw, variant)});
            }
    }
    return files;
}

}  // namespace kq::demo
