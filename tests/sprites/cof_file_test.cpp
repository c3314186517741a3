// COF composites: the header and layers read, components found as DCC or
// DC6 through the locator, a composed frame against the layers painted one by
// one in the test, the display directions each direction count maps to, the
// frame boxes, and damaged files.
#include "sprites/cof_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_writer.h"
#include "tests/support/locator_files.h"
#include "sprites/palette_choice.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::BuildCof;
using test::CofLayerSpec;
using test::CofSpec;
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::string>;

constexpr const char* CofPath = "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.cof";
constexpr int HD = 0, TR = 1, LG = 2, RA = 3;

// Display direction d of n is shown from file direction Order(n)[d * 32 / n].
const std::array<int, 32>& Order(int n) {
    static const std::array<int, 32> one{};
    static const std::array<int, 32> four{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                          2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0};
    static const std::array<int, 32> eight{4, 4, 0, 0, 0, 0, 5, 5, 5, 5, 1, 1, 1, 1, 6, 6,
                                           6, 6, 2, 2, 2, 2, 7, 7, 7, 7, 3, 3, 3, 3, 4, 4};
    static const std::array<int, 32> sixteen{4, 8, 8,  0, 0,  9, 9,  5, 5,  10, 10, 1,  1,  11, 11, 6,
                                             6, 12, 12, 2, 2, 13, 13, 7, 7, 14, 14, 3, 3, 15, 15, 4};
    static const std::array<int, 32> all{4, 16, 8,  17, 0, 18, 9,  19, 5, 20, 10, 21, 1, 22, 11, 23,
                                         6, 24, 12, 25, 2, 26, 13, 27, 7, 28, 14, 29, 3, 30, 15, 31};
    switch (n) {
        case 4: return four;
        case 8: return eight;
        case 16: return sixteen;
        case 32: return all;
        default: return one;
    }
}

// A picture with its offsets as the DC6 header gives them: drawn from
// (x + left, y + top - height).
struct Sprite {
    Rows rows;
    int left = 0;
    int top = 0;
};

Rows SolidRows(int width, int height, char c) { return Rows(height, std::string(width, c)); }

// A DC6 of directions x frames from `sprite` (file direction, frame).
Bytes Dc6Of(int directions, int frames, const std::function<Sprite(int, int)>& sprite) {
    std::vector<Bytes> pixels;
    std::vector<Dc6FrameImage> images;
    pixels.reserve(directions * frames);
    for (int d = 0; d < directions; ++d)
        for (int f = 0; f < frames; ++f) {
            const Sprite s = sprite(d, f);
            Bytes& p = pixels.emplace_back();
            for (const std::string& row : s.rows)
                for (char c : row) p.push_back(test::PaletteIndexOf(c));
            images.push_back({{p, static_cast<int>(s.rows[0].size()), static_cast<int>(s.rows.size()), 0}, s.left,
                              s.top});
        }
    const CountedVector<std::uint8_t> file = BuildDc6File(directions, frames, images);
    return Bytes(file.begin(), file.end());
}

// A DCC of the same; the DCC's yoffset is what its built DC6 calls top.
Bytes DccOf(int directions, int frames, const std::function<Sprite(int, int)>& sprite) {
    std::vector<std::vector<test::DccPicture>> dirs(directions);
    for (int d = 0; d < directions; ++d)
        for (int f = 0; f < frames; ++f) {
            const Sprite s = sprite(d, f);
            dirs[d].push_back({s.rows, s.left, s.top, {}});
        }
    return test::BuildDcc(dirs);
}

char Ink(int index) { return test::CharOfPaletteIndex(static_cast<std::uint8_t>(index)); }

// The blend table the tests put in a chosen .pl2.
std::uint8_t Blend(std::uint8_t under, std::uint8_t over) { return static_cast<std::uint8_t>(40 + (under + over) % 20); }

LoadedFile Pl2WithBlendTable(int drawEffect) {
    const std::uint32_t offset = 13568 + BlendTableOffset(drawEffect);
    LoadedFile pl2;
    pl2.size = offset + 65536;
    pl2.bytes = AllocBlock(pl2.size);
    std::memset(pl2.bytes.get(), 0, pl2.size);
    // Its colour maps, which the other layers are drawn through, leave
    // every index as it is.
    for (std::uint32_t i = 1024; i < 13568; ++i) pl2.bytes[i] = static_cast<std::uint8_t>(i % 256);
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s)
            pl2.bytes[offset + 256 * d + s] = Blend(static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(s));
    return pl2;
}

// A picture of index 0 that layers are painted onto the way the blitters
// should: transparent pixels keep what is there.
class Canvas {
public:
    Canvas(int width, int height) : rows_(height, std::string(width, '.')) {}
    void Paint(const Sprite& s, int x, int y, bool blended) {
        const int top = y + s.top - static_cast<int>(s.rows.size());
        for (int j = 0; j < static_cast<int>(s.rows.size()); ++j)
            for (int i = 0; i < static_cast<int>(s.rows[j].size()); ++i) {
                const char c = s.rows[j][i];
                const int tx = x + s.left + i, ty = top + j;
                if (c == '.' || ty < 0 || ty >= static_cast<int>(rows_.size()) || tx < 0 ||
                    tx >= static_cast<int>(rows_[0].size()))
                    continue;
                char& under = rows_[ty][tx];
                under = blended ? Ink(Blend(test::PaletteIndexOf(under), test::PaletteIndexOf(c))) : c;
            }
    }
    const Rows& Rows_() const { return rows_; }

private:
    Rows rows_;
};

Rows Drawn(const DibBitmap& bitmap) {
    Rows rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) row += Ink(bitmap.Bits()[y * bitmap.Stride() + x]);
        rows.push_back(row);
    }
    return rows;
}

// The components of the test creature, by file direction and frame:
// a head as DCC, a torso and a blended right arm as DC6, each offset
// differently per frame so that they overlap in changing ways.
Sprite Head(int d, int f) { return {SolidRows(3, 2 + f, Ink(1 + d)), -1 + f, -4}; }
Sprite Torso(int d, int f) { return {SolidRows(4, 3, Ink(10 + d)), -2, -1 + f}; }
Sprite Arm(int d, int f) {
    Rows rows = SolidRows(3, 2, Ink(20 + d));
    rows[0][1] = '.';
    return {rows, f, -2};
}

class CofFileTest : public ::testing::Test {
protected:
    CofFileTest() : cwd_(mod_.path()) {
        EXPECT_TRUE(cwd_.ok());
        UseLocalFiles = 1;
    }
    ~CofFileTest() override {
        UseLocalFiles = 0;
    }

    void AddComponent(const std::string& localPath, const Bytes& bytes) {
        test::WriteFile(mod_.path("data/global/monsters/ZZ/" + localPath), bytes);
    }
    // Head, torso and arm in 8 directions of 2 frames; no legs.
    void AddCreature() {
        AddComponent("HD/ZZHDLitNUHTH.DCC", DccOf(8, 2, Head));
        AddComponent("TR/ZZTRLitNUHTH.DC6", Dc6Of(8, 2, Torso));
        AddComponent("RA/ZZRALitNUHTH.DC6", Dc6Of(8, 2, Arm));
    }
    CofVariants variants = StartingCofVariants();
    // The palette chooser's state the composites are drawn with: no file
    // chosen unless a test chooses a .pl2.
    PaletteChoice colors;
    CofFile& Open(const Bytes& bytes, const char* path = CofPath) {
        bytes_ = std::make_unique<Bytes>(bytes);
        cof_ = std::make_unique<CofFile>(path, bytes_->data(), static_cast<std::uint32_t>(bytes_->size()));
        cof_->LoadComponents(variants, test::LocatorFiles());
        return *cof_;
    }
    // The boxes the desktop shows for the file's faults; the reader itself
    // shows nothing for them.
    std::vector<FaultBox> Shown() const {
        std::vector<FaultBox> shown;
        for (const Fault& fault : cof_->Faults()) shown.push_back(DesktopMessageFor(fault));
        return shown;
    }
    Rows Compose(int d, int f, int width = 12, int height = 10, int x = 5, int y = 6) {
        cof_->SetCofDirection(d, 0);
        DibBitmap bitmap(width, height, 8);
        bitmap.Fill(0);
        cof_->DrawCofFrame(bitmap, d, f, x, y, ColorsOf(colors));
        return Drawn(bitmap);
    }

    test::TempDir mod_;
    test::ScopedWorkingDirectory cwd_;
    ScopedRecordingMessageBoxes boxes_;
    std::unique_ptr<Bytes> bytes_;
    std::unique_ptr<CofFile> cof_;
};

// Layers TR, HD, LG (no file), RA (blended, effect 2); 8 directions of 2
// frames, a different draw order in each frame.
CofSpec CreatureSpec() {
    CofSpec layout;
    layout.directions = 8;
    layout.frames = 2;
    layout.speed = 128;
    layout.layers = {{TR, 1, 1, 0, 0, "hth"}, {HD, 1, 0, 0, 0, "HTH"}, {LG, 0, 1, 0, 0, "HTH"}, {RA, 1, 1, 1, 2, "HTH"}};
    for (int d = 0; d < 8; ++d) {
        layout.drawOrder.insert(layout.drawOrder.end(), {RA, TR, LG, HD});
        layout.drawOrder.insert(layout.drawOrder.end(), {TR, HD, RA, LG});
    }
    return layout;
}

TEST_F(CofFileTest, ReadsTheHeaderLayersAndNameParts) {
    CofSpec layout = CreatureSpec();
    layout.version = 20;
    layout.bytes[0] = -3;
    layout.values[2] = -70000;
    layout.unknown = 0x1234;
    CofFile& cof = Open(BuildCof(layout));
    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_EQ(cof.GetLayerCount(), 4);
    EXPECT_EQ(cof.GetFrameCount(), 2);
    EXPECT_EQ(cof.GetDirectionCount(), 8);
    EXPECT_EQ(cof.GetSpeed(), 128);
    EXPECT_EQ(cof.Header().version, 20);
    EXPECT_EQ(cof.Header().bytes[0], -3);
    EXPECT_EQ(cof.Header().values[2], -70000);
    EXPECT_EQ(cof.Header().unknown, 0x1234);
    EXPECT_EQ(cof.Token(), "ZZ");
    EXPECT_EQ(cof.Mode(), "NU");
    EXPECT_EQ(cof.WeaponClass(), "HTH");
    EXPECT_EQ(cof.Root(), "data\\global\\monsters");
    ASSERT_EQ(cof.Layers().size(), 4u);
    // Bytes 1..4 of the record: shadow, selectable, blended, effect.
    EXPECT_EQ(cof.Layers()[3].Flags(), 0x02010101u);
    EXPECT_EQ(cof.Layers()[1].Flags(), 0x00000001u);
    EXPECT_EQ(cof.Layers()[0].WeaponClass(), "hth");
    EXPECT_EQ(cof.ComponentClass(TR), "hth");
    EXPECT_EQ(cof.ComponentClass(7), "HTH");  // unused components take the name's class
    EXPECT_TRUE(cof.ComponentUsed(LG));
    EXPECT_FALSE(cof.ComponentUsed(7));
}

TEST_F(CofFileTest, FindsComponentsAsDccElseDc6AndNamesTheMissing) {
    AddCreature();
    CofFile& cof = Open(BuildCof(CreatureSpec()));
    ASSERT_NE(cof.Component(HD), nullptr);
    EXPECT_FALSE(cof.Component(HD)->WrapsDc6());
    ASSERT_NE(cof.Component(TR), nullptr);
    EXPECT_TRUE(cof.Component(TR)->WrapsDc6());
    EXPECT_EQ(cof.Component(TR)->Path(), "data\\global\\monsters\\ZZ\\TR\\ZZTRLitNUhth.DC6");
    EXPECT_EQ(cof.Component(LG), nullptr);
    EXPECT_TRUE(cof.MissingComponents());
    EXPECT_TRUE(cof.ComponentMissing(LG));
    EXPECT_FALSE(cof.ComponentMissing(HD));
    EXPECT_EQ(cof.ComponentPath(LG), "data\\global\\monsters\\ZZ\\LG\\ZZLGLitNUHTH.DCC");
    EXPECT_TRUE(cof.Blended(RA));
    EXPECT_EQ(cof.DrawEffect(RA), 2);
    EXPECT_FALSE(cof.Blended(TR));

    // Another variant is looked for at its own name; "None" leaves the head out.
    variants[HD] = "None";
    AddComponent("LG/ZZLGLitNUHTH.DC6", Dc6Of(8, 2, Torso));
    cof.LoadComponents(variants, test::LocatorFiles());
    EXPECT_EQ(cof.Component(HD), nullptr);
    EXPECT_TRUE(cof.ComponentMissing(HD));
    EXPECT_NE(cof.Component(LG), nullptr);
}

// The composed frame against the layers painted in draw order in the test:
// the DCC head and DC6 torso plain, the DC6 arm through the blend table of
// the chosen .pl2, the legs (no file) left out.
TEST_F(CofFileTest, ComposedFrameIsTheLayersDrawnInDrawOrderWithTheirOffsets) {
    AddCreature();
    colors.chosenPl2 = Pl2WithBlendTable(2);
    Open(BuildCof(CreatureSpec()));
    constexpr int X = 5, Y = 6;
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 2; ++f) {
            const int fd = Order(8)[d * 32 / 8];
            Canvas expected(12, 10);
            if (f == 0) {
                expected.Paint(Arm(fd, f), X, Y, true);
                expected.Paint(Torso(fd, f), X, Y, false);
                expected.Paint(Head(fd, f), X, Y, false);
            } else {
                expected.Paint(Torso(fd, f), X, Y, false);
                expected.Paint(Head(fd, f), X, Y, false);
                expected.Paint(Arm(fd, f), X, Y, true);
            }
            EXPECT_EQ(Compose(d, f), expected.Rows_()) << "direction " << d << " frame " << f;
        }
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(CofFileTest, BlendedLayerWithoutATableIsDrawnPlain) {
    AddCreature();
    Open(BuildCof(CreatureSpec()));  // no .pl2 chosen and no default one
    Canvas expected(12, 10);
    const int fd = Order(8)[0];
    expected.Paint(Torso(fd, 1), 5, 6, false);
    expected.Paint(Head(fd, 1), 5, 6, false);
    expected.Paint(Arm(fd, 1), 5, 6, false);
    EXPECT_EQ(Compose(0, 1), expected.Rows_());
}

// Each layer draws only the frames its component has.
TEST_F(CofFileTest, FrameBeyondAComponentsFramesSkipsThatLayerOnly) {
    AddComponent("HD/ZZHDLitNUHTH.DCC", DccOf(8, 3, Head));
    AddComponent("TR/ZZTRLitNUHTH.DC6", Dc6Of(8, 2, Torso));
    CofSpec layout;
    layout.directions = 8;
    layout.frames = 3;
    layout.layers = {{TR}, {HD}};
    Open(BuildCof(layout));
    Canvas expected(12, 10);
    expected.Paint(Head(Order(8)[4 * 4], 2), 5, 6, false);
    EXPECT_EQ(Compose(4, 2), expected.Rows_());
}

// Display direction d picks draw-order row d of the COF and angle slot
// d * 32 / D of every component, whatever the components' own counts.
TEST_F(CofFileTest, DisplayDirectionsMapAsTheDirectionCountSays) {
    // 32 directions of a DCC and 8 of a DC6, coloured by file direction.
    AddComponent("HD/ZZHDLitNUHTH.DCC", DccOf(32, 1, [](int d, int) { return Sprite{SolidRows(1, 1, Ink(1 + d)), 0, 1}; }));
    AddComponent("TR/ZZTRLitNUHTH.DC6", Dc6Of(8, 1, [](int d, int) { return Sprite{SolidRows(1, 1, Ink(40 + d)), 1, 1}; }));
    for (int n : {1, 4, 8, 16, 32}) {
        CofSpec layout;
        layout.directions = n;
        layout.frames = 1;
        layout.layers = {{HD}, {TR}};
        // Row d draws the head over the torso at the same spot in odd rows.
        for (int d = 0; d < n; ++d) layout.drawOrder.insert(layout.drawOrder.end(), {std::uint8_t(d % 2 ? TR : HD), std::uint8_t(d % 2 ? HD : TR)});
        Open(BuildCof(layout));
        for (int d = 0; d < n; ++d) {
            const int slot = d * 32 / n;
            cof_->SetCofDirection(d, 0);
            DibBitmap bitmap(3, 1, 8);
            bitmap.Fill(0);
            cof_->DrawCofFrame(bitmap, d, 0, 0, 0, ColorsOf(colors));
            const std::string expected = {Ink(1 + Order(32)[slot]), Ink(40 + Order(8)[slot]), '.'};
            EXPECT_EQ(Drawn(bitmap)[0], expected) << n << " directions, display direction " << d;
        }
    }
}

TEST_F(CofFileTest, FrameBoxesAreTheUnionOfTheDrawnLayers) {
    AddCreature();
    CofFile& cof = Open(BuildCof(CreatureSpec()));
    cof.SetCofDirection(2, 0);
    cof.ComputeCofBounds(2);
    const int fd = Order(8)[8];
    CofBox all;
    for (int f = 0; f < 2; ++f) {
        CofBox box;
        for (const Sprite& s : {Head(fd, f), Torso(fd, f), Arm(fd, f)}) {
            const int h = static_cast<int>(s.rows.size()), w = static_cast<int>(s.rows[0].size());
            box = {std::min(box.left, s.left), std::min(box.top, s.top - h), std::max(box.right, s.left + w - 1),
                   std::max(box.bottom, s.top - 1)};
        }
        EXPECT_EQ(cof.FrameBox(f), box) << "frame " << f;
        all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
               std::max(all.bottom, box.bottom)};
    }
    EXPECT_EQ(cof.Bounds(), all);
    EXPECT_EQ(cof.FrameBox(2), CofBox{});
}

TEST_F(CofFileTest, AFileWithoutComponentsHasEmptyBounds) {
    CofFile& cof = Open(BuildCof(CreatureSpec()));
    cof.ComputeCofBounds(0);
    EXPECT_EQ(cof.Bounds(), CofBox{});
    EXPECT_TRUE(cof.Bounds().Empty());
}

struct DamagedCase {
    const char* name;
    std::function<Bytes()> bytes;
    const char* message;  // part of the report
    bool composable;
};

TEST_F(CofFileTest, DamagedFilesAreReportedAndDrawWhatTheyCan) {
    AddCreature();
    const DamagedCase cases[] = {
        {"short header", [] { return Bytes(10, 1); }, "fewer than the 28 of a COF header", false},
        {"draw order past the end",
         [] {
             Bytes b = BuildCof(CreatureSpec());
             b.pop_back();
             return b;
         },
         "need 130 bytes, but it holds 129", false},
        {"17 layers",
         [] {
             CofSpec layout = CreatureSpec();
             layout.drawOrder.clear();
             layout.layers.assign(17, CofLayerSpec{TR});
             return BuildCof(layout);
         },
         "17 layers, more than the 16", false},
        {"layer naming component 16",
         [] {
             CofSpec layout = CreatureSpec();
             layout.layers[2].component = 16;
             return BuildCof(layout);
         },
         "layer 2 names component 16", true},
        {"draw order naming component 200",
         [] {
             CofSpec layout = CreatureSpec();
             layout.drawOrder[2] = 200;
             return BuildCof(layout);
         },
         "draw order names component 200", true},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_->Clear();
        CofFile& cof = Open(c.bytes());
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown()[0].caption, "Error");
        EXPECT_NE(Shown()[0].text.find(c.message), std::string::npos) << Shown()[0].text;
        EXPECT_NE(Shown()[0].text.find(CofPath), std::string::npos);
        EXPECT_TRUE(boxes_->Shown().empty());
        EXPECT_EQ(cof.Composable(), c.composable);
        cof.ComputeCofBounds(0);
        const Rows drawn = Compose(0, 0);
        if (!c.composable) {
            EXPECT_EQ(drawn, Canvas(12, 10).Rows_());
            EXPECT_TRUE(cof.Bounds().Empty());
        } else {
            // The torso and the head still draw.
            EXPECT_NE(drawn, Canvas(12, 10).Rows_());
        }
    }
}

// The counts stay visible in the header as the file gives them; nothing is
// composed from them.
TEST_F(CofFileTest, ADamagedFileShowsItsHeaderButComposesNothing) {
    Bytes bytes = BuildCof(CreatureSpec());
    bytes.resize(bytes.size() - 10);
    CofFile& cof = Open(bytes);
    EXPECT_EQ(cof.Header().layers, 4);
    EXPECT_EQ(cof.Header().frames, 2);
    EXPECT_EQ(cof.Header().directions, 8);
    EXPECT_EQ(cof.Header().speed, 128);
    EXPECT_EQ(cof.GetLayerCount(), 0);
    EXPECT_EQ(cof.GetFrameCount(), 0);
    EXPECT_EQ(cof.GetDirectionCount(), 0);
    EXPECT_TRUE(cof.Layers().empty());
}

TEST_F(CofFileTest, ANameThatIsNotSevenCharactersIsNoticedAndReadByPosition) {
    CofFile& cof = Open(BuildCof(CreatureSpec()), "data\\global\\monsters\\ZZ\\COF\\ZZNUHTHX.cof");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "COF name is not 7 characters !");
    EXPECT_EQ(Shown()[0].caption, "Notice");
    EXPECT_EQ(cof.WeaponClass(), "HTH");
    // Too short for its parts: what there is, and no folder above it.
    CofFile& tiny = Open(BuildCof(CreatureSpec()), "ZZ.cof");
    EXPECT_EQ(tiny.Token(), "ZZ");
    EXPECT_EQ(tiny.Mode(), ".c");
    EXPECT_EQ(tiny.Root(), "");
}

}  // namespace
}  // namespace kq
