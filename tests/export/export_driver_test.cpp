// The export driver: where frames land in the pictures (against the
// preview's own pixels), scaling and clipping, pages, full-size frames, the
// outline, and the Save As command with its dialogs and messages.
#include "export/export_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/export_frames.h"
#include "platform/headless/recording_message_box.h"
#include "viewers/export_options_dialog.h"
#include "viewers/save_path_dialog.h"
#include "tests/export/export_test_support.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "viewers/dc6_viewer.h"
#include "viewers/save_as.h"

namespace kq {
namespace {

using test::CapturingExporter;
using test::Dc6Bytes;
using test::Picture;
using test::Solid;
using test::TestFrame;

// A source of frames given as boxes, drawn as solid boxes of letters.
class BoxSource : public ExportSource {
public:
    // All four edges are inclusive, as the loops in DrawFrame show, so {0, 0, 99, 49} is 100 x 50
    // pixels and {1, 1, 1, 1} is a single pixel.
    struct Box {
        int left, top, right, bottom;
    };
    explicit BoxSource(std::vector<Box> boxes, std::vector<Box> pageBoxes = {})
        : boxes_(std::move(boxes)), pages_(std::move(pageBoxes)) {}
    // The count follows the page mode through Current(), so it has to be asked for after
    // SetPageMode. With one box and three pages it is 1 or 3.
    int GetFrameCount() override { return static_cast<int>(Current().size()); }
    Status SaveNative(const char*, const char*) override { return Fault{.kind = FaultKind::Unsupported}; }
    // Keeps the whole sequence of flags beside the current one, so a test can tell a mode that was
    // switched on and back off from one that was not touched.
    void SetPageMode(int flag) override {
        pageMode = flag;
        pageModeCalls.push_back(flag);
    }
    // Starts from reversed extremes, so the first box replaces all four values. Without boxes the
    // reversed values stay, and the width is then negative. The GetBounds methods only return what
    // was stored here, so this has to run first and again after a change of page mode. The
    // direction is ignored.
    void ComputeBounds(int) override {
        bounds = {32000, 32000, -32000, -32000};
        for (const Box& b : Current()) {
            bounds.left = std::min(bounds.left, b.left);
            bounds.top = std::min(bounds.top, b.top);
            bounds.right = std::max(bounds.right, b.right);
            bounds.bottom = std::max(bounds.bottom, b.bottom);
        }
    }
    // x and y say where the source's own (0, 0) lands in the target, so a box with left -2 drawn
    // at x = 2 begins in column 0. Frame n is filled with index n + 1, which the pictures show as
    // 'a', 'b' and so on and which keeps frame 0 apart from a fill of 0.
    void DrawFrame(DeviceContext&, DibBitmap& target, int, int frame, int x, int y) override {
        const Box& b = Current()[static_cast<std::size_t>(frame)];
        for (int j = b.top; j <= b.bottom; ++j)
            for (int i = b.left; i <= b.right; ++i) {
                // The clipping is done pixel by pixel because the tests place boxes partly or
                // wholly outside the picture. Without it the write below would run past the bitmap
                // or into a neighbouring row.
                const int px = x + i, py = y + j;
                if (px >= 0 && py >= 0 && px < target.Width() && py < target.Height())
                    target.Bits()[py * target.Stride() + px] = static_cast<std::uint8_t>(1 + frame);
            }
    }
    int GetBoundsLeft() override { return bounds.left; }
    int GetBoundsTop() override { return bounds.top; }
    int GetBoundsRight() override { return bounds.right; }
    int GetBoundsBottom() override { return bounds.bottom; }
    int GetFrameLeft(int f) override { return Current()[static_cast<std::size_t>(f)].left; }
    int GetFrameTop(int f) override { return Current()[static_cast<std::size_t>(f)].top; }
    int GetFrameRight(int f) override { return Current()[static_cast<std::size_t>(f)].right; }
    int GetFrameBottom(int f) override { return Current()[static_cast<std::size_t>(f)].bottom; }
    // Without a palette the tests can expect fixed colours: ExportFrames hands out a grey ramp,
    // and the outline's index is the one OutlineIndex gives for null.
    const Palette* GetPalette() override { return nullptr; }

    int pageMode = 0;
    std::vector<int> pageModeCalls;
    Box bounds{};

private:
    // The one place where the mode chooses the list. The count, the bounds, the drawing and the
    // frame edges all read through it, so they agree on which frames exist.
    const std::vector<Box>& Current() const { return pageMode ? pages_ : boxes_; }
    std::vector<Box> boxes_, pages_;
};

// Sets only the picture size. The other options keep their defaults, so a test that needs an
// opaque picture has to clear transparent itself.
ExportOptions Options(int width, int height) {
    ExportOptions o;
    o.width = width;
    o.height = height;
    return o;
}

class ExportFramesTest : public ::testing::Test {
protected:
    HeadlessWindows hw;
    test::ScopedViewState state;
};

TEST_F(ExportFramesTest, CallsBeginColoursFramesAndEndInOrderWithTheOptions) {
    // Together the two boxes span exactly 2 x 2 pixels, the size of the picture, so neither
    // centring nor cutting shifts anything and the expected rows can be read straight off the
    // coordinates.
    BoxSource source({{0, 0, 1, 0}, {1, 1, 1, 1}});
    CapturingExporter out;
    ExportOptions o = Options(2, 2);
    // With transparency off, the background argument, 9 in the call below, is what fills the
    // pixels that no frame draws and what the writer is told.
    o.transparent = 0;
    o.delay = 7;
    EXPECT_EQ(ExportFrames(source, out, "t/x.GIF", o, 3, 9), ExportOutcome::Written);
    // The exporter lists a run of colour calls as one "SetColor" entry, and the number of calls is
    // checked on its own below. What matters here is the order: colours after Begin and before the
    // first frame.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"Begin", "SetColor", "AddFrame", "AddFrame", "End"}));
    EXPECT_EQ(out.colorCalls, 256);
    // 77 is 0x4D, and in a grey ramp that value stands in all three channels.
    EXPECT_EQ(out.palette[77], 0x4D4D4Du);  // no palette: a grey ramp
    EXPECT_EQ(out.path, "t/x.GIF");
    EXPECT_EQ(std::vector<int>({out.width, out.height, out.colors, out.bits, out.background, out.frameCount,
                                out.direction}),
              std::vector<int>({2, 2, 256, 8, 9, 2, 3}));
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(out.frames[0].Rows(), (Picture{"aa", "ii"}));  // 9 ('i') is the fill
    EXPECT_EQ(out.frames[1].Rows(), (Picture{"ii", "ib"}));
    // The pixels handed over are the whole 2 x 2 picture, but the frame's box is only the part it
    // covers: one pixel at (1, 1). Transparency and delay travel with each frame.
    EXPECT_EQ(std::vector<int>({out.frames[1].x, out.frames[1].y, out.frames[1].width, out.frames[1].height,
                                out.frames[1].transparent, out.frames[1].delay}),
              std::vector<int>({1, 1, 1, 1, 0, 7}));
    EXPECT_EQ(source.pageModeCalls, std::vector<int>{0});
}

TEST_F(ExportFramesTest, ScalesTheBoxToFitAndCentresIt) {
    // 100 x 50 into 300 x 300: the width decides (3), rows 75 to 224.
    BoxSource source({{0, 0, 99, 49}});
    CapturingExporter out;
    ExportOptions o = Options(300, 300);
    // The factors are 300 / 100 = 3 across and 300 / 50 = 6 down. The smaller one is used for both
    // so the whole box fits, which gives 300 x 150 and leaves (300 - 150) / 2 = 75 empty rows
    // above.
    o.scale = 1;
    ExportFrames(source, out, "x.gif", o, 0, 0);
    ASSERT_EQ(out.frames.size(), 1u);
    const auto& f = out.frames[0];
    EXPECT_EQ(std::vector<int>({f.x, f.y, f.width, f.height}), std::vector<int>({0, 75, 300, 150}));
    // The four probes sit on both sides of the upper and lower edges, so a scaled box that is one
    // row too high, too low, too tall or too short fails at least one of them.
    EXPECT_EQ(f.At(0, 74), 0);
    EXPECT_EQ(f.At(0, 75), 1);
    EXPECT_EQ(f.At(299, 224), 1);
    EXPECT_EQ(f.At(299, 225), 0);
}

TEST_F(ExportFramesTest, WithoutScaleTheBoxIsCentredAndCutByASmallerPicture) {
    // The second box is 2 x 1 in the top left corner of the bounds. Once centred it covers columns
    // -2 and -1 and row -1, wholly outside the picture, so it is expected as an empty box at (0,
    // 0) and not with negative numbers.
    BoxSource source({{-2, 0, 5, 3}, {-2, 0, -1, 0}});  // an 8 x 4 box
    CapturingExporter out;
    ExportFrames(source, out, "x.gif", Options(4, 2), 0, 0);
    ASSERT_EQ(out.frames.size(), 2u);
    // Target left (4 - 8) / 2 = -2, top (2 - 4) / 2 = -1.
    EXPECT_EQ(out.frames[0].Rows(), (Picture{"aaaa", "aaaa"}));
    // The frame box starts left of the picture: cut at 0 and narrowed.
    EXPECT_EQ(std::vector<int>({out.frames[1].x, out.frames[1].y, out.frames[1].width, out.frames[1].height}),
              std::vector<int>({0, 0, 0, 0}));
    // The first box covers columns -2 to 5 and rows -1 to 2 of the picture. Cutting it to columns
    // 0 to 3 and rows 0 to 1 leaves the full 4 x 2.
    EXPECT_EQ(std::vector<int>({out.frames[0].x, out.frames[0].y, out.frames[0].width, out.frames[0].height}),
              std::vector<int>({0, 0, 4, 2}));
}

TEST_F(ExportFramesTest, AWideBoxIsNarrowedToThePictureButNotMoved) {
    // The halving has to round down: -2.5 becomes -3, which puts the second box at 3 - 3 = 0, and
    // its 7 columns are narrowed to the picture's 5. Rounding towards zero would give -2 and start
    // it at column 1.
    BoxSource source({{0, 0, 9, 0}, {3, 0, 9, 0}});
    CapturingExporter out;
    ExportFrames(source, out, "x.gif", Options(5, 1), 0, 0);
    // Target left is (5 - 10) / 2 = -3: the second box starts at column 0.
    EXPECT_EQ(std::vector<int>({out.frames[1].x, out.frames[1].width}), std::vector<int>({0, 5}));
    // Here the picture is the wider one: (20 - 10) / 2 = 5, so the first box keeps its 10 columns
    // and is only moved.
    BoxSource wide({{0, 0, 9, 0}, {0, 0, 6, 0}});
    CapturingExporter out2;
    ExportFrames(wide, out2, "x.gif", Options(20, 1), 0, 0);
    EXPECT_EQ(std::vector<int>({out2.frames[0].x, out2.frames[0].width}), std::vector<int>({5, 10}));
}

TEST_F(ExportFramesTest, FullSizeFramesHandOverTheWholePicture) {
    BoxSource source({{1, 1, 1, 1}});
    CapturingExporter out;
    ExportOptions o = Options(3, 3);
    // The box is one pixel, centred at (1, 1) in the 3 x 3 picture. Without this option the frame
    // would be handed over as 1, 1, 1, 1.
    o.fullSizeFrames = 1;
    ExportFrames(source, out, "x.gif", o, 0, 0);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_EQ(std::vector<int>({out.frames[0].x, out.frames[0].y, out.frames[0].width, out.frames[0].height}),
              std::vector<int>({0, 0, 3, 3}));
}

TEST_F(ExportFramesTest, TheOutlineFollowsEachFramesBox) {
    BoxSource source({{0, 0, 4, 3}, {1, 1, 3, 2}});
    CapturingExporter out;
    ExportOptions o = Options(5, 4);
    o.showBoundingBox = 1;
    ExportFrames(source, out, "x.gif", o, 0, 0);
    // The source has no palette, so the expected index is asked for in the same way, with null,
    // and not written as a number here.
    const int outline = OutlineIndex(nullptr);
    ASSERT_EQ(out.frames.size(), 2u);
    const auto& f = out.frames[1];
    Picture rows = f.Rows();
    // The second box is 3 x 2, so its outline covers both of its rows. The probes are two opposite
    // corners of the box and two corners of the picture outside it, which must keep the fill of 0.
    EXPECT_EQ(f.At(1, 1), outline);
    EXPECT_EQ(f.At(3, 2), outline);
    EXPECT_EQ(f.At(0, 0), 0);
    EXPECT_EQ(f.At(4, 3), 0);
    EXPECT_EQ(out.frames[0].At(0, 0), outline);
    // The first box is 5 x 4 and has an inside: (2, 2) keeps the frame's own index 1, so the
    // outline is a border and not a filled box.
    EXPECT_EQ(out.frames[0].At(2, 2), 1);
}

TEST_F(ExportFramesTest, AsPagesReplacesTheTypedSizeWithThePagesBounds) {
    // The ordinary list and the page list differ in count and in size, so using the wrong one
    // shows at once: one frame of 1 x 1 against three pages of 6 x 3.
    BoxSource source({{0, 0, 0, 0}}, {{0, 0, 5, 2}, {0, 0, 5, 2}, {0, 0, 5, 2}});
    CapturingExporter out;
    ExportOptions o = Options(40, 40);
    o.asPages = 1;
    ExportFrames(source, out, "x.gif", o, 0, 0);
    EXPECT_EQ(std::vector<int>({out.width, out.height, out.frameCount}), std::vector<int>({6, 3, 3}));
    EXPECT_EQ(out.frames.size(), 3u);
    // Page mode is switched on for the export and off again by its end, so the source is left on
    // its ordinary frames.
    EXPECT_EQ(source.pageModeCalls, (std::vector<int>{1, 0}));
}

TEST_F(ExportFramesTest, NoFramesStillBeginsAndEnds) {
    // With no boxes the bounds stay reversed, 32000 to -32000, so the driver has to cope with a
    // size that is negative. The writer still gets its colours and is closed.
    BoxSource source({});
    CapturingExporter out;
    ExportOptions o = Options(0, 0);
    EXPECT_EQ(ExportFrames(source, out, "x.gif", o, 0, 0), ExportOutcome::Written);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"Begin", "SetColor", "End"}));
}

TEST_F(ExportFramesTest, ARefusedBeginDrawsNothing) {
    BoxSource source({{0, 0, 0, 0}});
    CapturingExporter out;
    // The writer refuses in Begin. After that neither colours nor frames may reach it, and End is
    // not called for an export that did not start.
    out.refuse = true;
    EXPECT_EQ(ExportFrames(source, out, "x.gif", Options(1, 1), 0, 0), ExportOutcome::Refused);
    EXPECT_EQ(out.calls, std::vector<std::string>{"Begin"});
}

// --- DC6 placement against the preview ----------------------------------------

class Dc6PlacementTest : public ::testing::Test {
protected:
    // The bytes are kept in the fixture because the viewer is built from a pointer into them, and
    // because a later test compares a saved file with them.
    std::unique_ptr<Dc6Viewer> Open(const std::vector<std::uint8_t>& bytes) {
        bytes_ = bytes;
        auto viewer = std::make_unique<Dc6Viewer>(&host, "data\\global\\test.dc6", bytes_.data(),
                                                  static_cast<int>(bytes_.size()));
        viewer->paletteChoice = &test::TestColors();
        return viewer;
    }

    // Members are built in this order and destroyed in reverse, so the headless windows exist
    // before the host window and outlast it.
    HeadlessWindows hw;
    test::HostWindow host;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(Dc6PlacementTest, EveryExportedFrameLiesWhereThePreviewDrawsItAroundTheOrigin) {
    test::TestColors().background = test::TestBackground;
    // Two directions; frames of different heights and offsets (the second
    // direction is the one exported).
    const std::vector<TestFrame> frames{Solid(1, 1, 'z'),
                                        Solid(1, 1, 'z'),
                                        Solid(1, 1, 'z'),
                                        {{"ab", "cd", "ef"}, -3, 2},
                                        {{"ghij"}, 1, -4},
                                        {{"k", "l", "m", "n", "o"}, 0, 0}};
    auto viewer = Open(Dc6Bytes(2, 3, frames));
    host.viewer = viewer.get();
    viewer->FillDirectionList();
    // The list's row and the viewer's own direction are both set, so the repainted preview and the
    // export look at the same direction.
    ListSetCurSel(host.Control(DirectionListId), 1);
    viewer->SetDirection(1, 0);
    CapturingExporter out;
    // Opaque, so that the pictures hold the preview's background too.
    ExportOptions o;
    o.transparent = 0;
    // The frames cover columns -3 to -2, 1 to 4 and 0, and rows -1 to 1, -5 and -5 to -1. The
    // bounds are therefore -3 to 4 and -5 to 1, an 8 x 7 picture whose origin lies at (3, 5).
    // Taking the picture size from the bounds rules out any shift by centring.
    const ExportBounds bounds = SourceBounds(*viewer, viewer->direction);
    o.width = bounds.Width();
    o.height = bounds.Height();
    ASSERT_EQ(ExportFrames(*viewer, out, "x.gif", o, viewer->direction, test::TestColors().background), ExportOutcome::Written);
    ASSERT_EQ(out.frames.size(), 3u);
    // The preview puts the origin at its bitmap's centre (zoom 1).
    const int originX = test::HostPreview.left + RectWidth(test::HostPreview) / 2;
    const int originY = test::HostPreview.top + RectHeight(test::HostPreview) / 2;
    for (int f = 0; f < 3; ++f) {
        // The preview shows one frame at a time, so each is selected and repainted before its
        // pixels are read. The rectangle read starts at the origin plus the bounds' left and top,
        // which is where pixel (0, 0) of the exported picture belongs.
        ListSetCurSel(host.Control(FrameListId), f);
        host.Repaint();
        const Picture preview = test::CanvasPicture(host.hwnd, originX + bounds.left, originY + bounds.top,
                                                    bounds.Width(), bounds.Height());
        EXPECT_EQ(out.frames[static_cast<std::size_t>(f)].Rows(), preview) << "frame " << f;
        // And the frame's box holds exactly its pixels.
        const auto& fr = out.frames[static_cast<std::size_t>(f)];
        // Headers are numbered through the whole file, and direction 1 starts after the three
        // frames of direction 0. Top names the row just below the frame, so its first row is top -
        // height: 2 - 3 = -1 for the first frame.
        const Dc6FrameHeader h = viewer->resource->GetFrameHeader(3 + f);
        EXPECT_EQ(std::vector<int>({fr.x + bounds.left, fr.y + bounds.top, fr.width, fr.height}),
                  std::vector<int>({h.left, h.top - h.height, h.width, h.height}));
    }
    // The origin lies at minus the bounds.
    EXPECT_EQ(std::vector<int>({out.originX, out.originY}), std::vector<int>({-bounds.left, -bounds.top}));
}

TEST_F(Dc6PlacementTest, APictureWithoutOffsetsExportsFromItsTopLeftAsThePreviewShowsIt) {
    test::TestColors().background = test::TestBackground;
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(2, 1, 'a'), Solid(1, 3, 'b')}));
    CapturingExporter out;
    // By the rule of Top minus height these frames would lie at row -1 and at rows -3 to -1. With
    // no offsets at all they are lined up at the top left instead, so both start at row 0 and the
    // bounds are 2 x 3.
    const ExportBounds bounds = SourceBounds(*viewer, 0);
    EXPECT_EQ(std::vector<int>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
              std::vector<int>({0, 0, 1, 2}));
    ExportOptions opaque = Options(2, 3);
    // Turned off so that '-', the background, shows in the undrawn pixels. The same export with
    // transparency on follows below and has '.' in those places.
    opaque.transparent = 0;
    ExportFrames(*viewer, out, "x.gif", opaque, 0, test::TestColors().background);
    EXPECT_EQ(out.frames[0].Rows(), (Picture{"aa", "--", "--"}));
    EXPECT_EQ(out.frames[1].Rows(), (Picture{"b-", "b-", "b-"}));

    // With transparency the undrawn pixels are the transparent index, not
    // the background, and the writer is told so.
    CapturingExporter clear;
    ExportFrames(*viewer, clear, "x.gif", Options(2, 3), 0, test::TestColors().background);
    EXPECT_EQ(clear.frames[0].Rows(), (Picture{"aa", "..", ".."}));
    EXPECT_EQ(clear.frames[1].Rows(), (Picture{"b.", "b.", "b."}));
    EXPECT_EQ(clear.background, TransparentIndex);
    EXPECT_EQ(clear.frames[0].background, TransparentIndex);
    EXPECT_EQ(clear.frames[0].transparent, 1);
}

// A frame whose Left or Top is INT_MIN (a damaged file): the box's size and
// the offset that brings it to (0, 0) overflow an int. The export works them
// out wide; the sanitizers catch any overflow left.
TEST_F(Dc6PlacementTest, AFrameAtTheEdgeOfTheIntRangeExportsWithoutOverflow) {
    test::TestColors().background = test::TestBackground;
    ScopedRecordingMessageBoxes boxes;
    // The viewer's box starts at right and bottom -32000, so even one frame
    // at INT_MIN makes a box of 2^31 - 31 999 pixels each way.
    auto alone = Open(Dc6Bytes(1, 1, {Solid(3, 2, 'a', INT_MIN, INT_MIN + 2)}));
    // A Top of INT_MIN + 2 less the height of 2 puts the first row at INT_MIN itself. The frame
    // ends far below -32000, so right and bottom keep their starting value and the width is -32000
    // - INT_MIN + 1 = 2147451649, which still fits an int.
    const ExportBounds one = SourceBounds(*alone, 0);
    EXPECT_EQ(std::vector<int>({one.left, one.top, one.Width(), one.Height()}),
              std::vector<int>({INT_MIN, INT_MIN, 2147451649, 2147451649}));
    // With a frame far to the other side it is wider than an int holds: the
    // size stops at INT_MAX.
    auto apart = Open(Dc6Bytes(1, 2, {Solid(1, 1, 'a', INT_MIN, 0), Solid(1, 1, 'b', INT_MAX - 1, INT_MAX)}));
    // The true width is (INT_MAX - 1) - INT_MIN + 1 = 4294967295, about twice what an int holds.
    // The rows run from -1 to INT_MAX - 1, which is INT_MAX + 1 of them, so the height is over by
    // just one. Both have to stop at INT_MAX.
    const ExportBounds wide = SourceBounds(*apart, 0);
    EXPECT_EQ(std::vector<int>({wide.left, wide.right, wide.Width(), wide.Height()}),
              std::vector<int>({INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX}));
    // No picture can be made that large: nothing is drawn, nothing overflows.
    for (Dc6Viewer* viewer : {alone.get(), apart.get()}) {
        const ExportBounds b = SourceBounds(*viewer, 0);
        CapturingExporter out;
        // The export still counts as written: the writer gets the size and the frames, only
        // without pixels.
        EXPECT_EQ(ExportFrames(*viewer, out, "x.gif", Options(b.Width(), b.Height()), 0, test::TestColors().background),
                  ExportOutcome::Written);
        EXPECT_EQ(std::vector<int>({out.width, out.height}), std::vector<int>({b.Width(), b.Height()}));
        for (const auto& frame : out.frames) EXPECT_TRUE(frame.pixels.empty());
    }
}

// --- the Save As command ---------------------------------------------------------

class SaveAsTest : public Dc6PlacementTest {
protected:
    // No folder remembered from another test or from the user's settings.
    SaveAsTest() : cwd(dir.path()) { ForgetLastExportFolder(); }
    // The remembered folder outlives a single test, so it is dropped after the test as well as
    // before it. Otherwise the next test's dialog could open in a folder that has been removed.
    ~SaveAsTest() override { ForgetLastExportFolder(); }

    // The order of these members matters: cwd is built from dir and configHome from config, so
    // each folder has to be declared before its user. They are destroyed in reverse, so the folder
    // also outlasts whatever points at it.
    test::TempDir dir;
    test::ScopedWorkingDirectory cwd;
    test::TempDir config;
    // Sends the settings to a folder of the test's own, so an export folder written here does not
    // reach the user's settings, nor theirs the test.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(SaveAsTest, MakesTheFilesFoldersAndProposesItsNameInTheDeepestOne) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a', 1, 1)}));
    viewer->filePath = "data\\global\\monsters\\ghost.dc6";
    hw.Boxes().Clear();
    // No answer is queued for the save dialog, which counts as cancelling it. The folders are
    // expected all the same, because they are made before the dialog opens so that it can start in
    // the deepest one.
    viewer->OnCommand(SaveAsCommand, 0);  // the dialog is cancelled
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("data/global/monsters")));
    ASSERT_EQ(hw.Backend().SaveFileRequests().size(), 1u);
    const FileDialogRequest& r = hw.Backend().SaveFileRequests()[0];
    EXPECT_EQ(r.title, "Save As");
    // Both sides are made canonical because the same folder can be spelled differently, for
    // example when the temporary folder is reached through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(r.initialDirectory), std::filesystem::canonical(dir.path("data/global/monsters")));
    EXPECT_EQ(r.fileName, "ghost");
    EXPECT_EQ(r.defaultExtension, "gif");
    EXPECT_EQ(r.filterIndex, GifFilter);
    std::vector<std::string> labels;
    for (const auto& [label, pattern] : r.filters) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"GIF files (*.gif)", "PCX files (*.pcx)", "DCC files (*.dcc)",
                                                "DC6 files (*.dc6)", "BMP files (*.bmp)", "PNG files (*.png)",
                                                "Sprite sheet (*.png)", "All files (*.*)"}));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_EQ(viewer->pageMode, 0);
}

// A name typed without an extension takes the chosen filter's: the files
// land where that type puts them, and the message says where.
TEST_F(SaveAsTest, ANameWithoutAnExtensionTakesTheChosenFiltersAndTheMessageNamesTheFolder) {
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(3, 2, 'a', 1, 1), Solid(1, 4, 'b', 0, 5)}));
    struct Case {
        int filter;
        const char* name;
        const char* folder;  // where the files go, beside the name
        const char* file;    // one of them, inside the folder
    };
    // GIF and sheet exports put one file per direction straight into the folder, while the others
    // make a folder per direction with a file per frame. So 00/001.pcx is the second frame of
    // direction 0, and finding it shows that the export went past the first.
    const Case cases[] = {
        {GifFilter, "orbgif", "orbgif_gif", "00.gif"},
        {PcxFilter, "orbpcx", "orbpcx_pcx", "00/001.pcx"},
        {BmpFilter, "orbbmp", "orbbmp_bmp", "00/001.bmp"},
        {PngFilter, "orbpng", "orbpng_png", "00/001.png"},
        {SheetFilter, "orbsheet", "orbsheet_sheet", "00.png"},
        {AllFilesFilter, "orball", "orball_gif", "00.gif"},  // the default extension
    };
    for (const Case& c : cases) {
        hw.Boxes().Clear();
        hw.Backend().QueueSaveFileAnswer(dir.path(c.name));
        hw.Backend().QueueSaveFilterAnswer(c.filter);
        // SaveAs does not return until the options dialog is closed, so the click has to be queued
        // before the call and runs while the dialog is open.
        hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
        viewer->SaveAs();
        EXPECT_TRUE(std::filesystem::exists(dir.path(std::string(c.folder) + "/" + c.file))) << c.name;
        // Nothing took the gif path of the old rule unless that was asked for.
        if (c.filter != GifFilter && c.filter != AllFilesFilter) {
            EXPECT_FALSE(std::filesystem::exists(dir.path(std::string(c.name) + "_gif"))) << c.name;
        }
        ASSERT_EQ(hw.Boxes().Shown().size(), 1u) << c.name;
        EXPECT_EQ(hw.Boxes().Shown()[0].text, "Conversion Complete\nThe files are in " + dir.path(c.folder)) << c.name;
        EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
    }
    // A DCC chosen by its filter is still not written.
    hw.Boxes().Clear();
    // The options dialog comes up for a DCC too and needs its OK. The refusal is the only message.
    hw.Backend().QueueSaveFileAnswer(dir.path("orbdcc"));
    hw.Backend().QueueSaveFilterAnswer(DccFilter);
    hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
    viewer->SaveAs();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Export Not Implemented");
}

// The folder an export went to opens the next save dialog, in this run and,
// through the settings, in the next one; a folder removed since does not.
TEST_F(SaveAsTest, TheLastExportFolderOpensTheNextDialogAlsoInTheNextRun) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a', 1, 1)}));
    viewer->filePath = "data\\global\\monsters\\ghost.dc6";
    std::filesystem::create_directories(dir.path("exports/here"));
    hw.Backend().QueueSaveFileAnswer(dir.path("exports/here/ghost.gif"));
    hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
    viewer->SaveAs();
    viewer->SaveAs();  // cancelled
    // Drops what this run remembers but not the settings on disk, so the third dialog can only
    // learn the folder from there.
    ForgetLastExportFolder();  // as a new run
    viewer->SaveAs();
    // A reference and not a copy, so the fourth request, made further down, is seen through it as
    // well.
    const auto& requests = hw.Backend().SaveFileRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(std::filesystem::canonical(requests[0].initialDirectory),
              std::filesystem::canonical(dir.path("data/global/monsters")));
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(std::filesystem::canonical(requests[i].initialDirectory),
                  std::filesystem::canonical(dir.path("exports/here")))
            << i;
        EXPECT_EQ(requests[i].fileName, "ghost") << i;
    }
    // Now the settings name a folder that no longer exists. The dialog has to fall back to the
    // folders made from the file's own path.
    std::filesystem::remove_all(dir.path("exports"));
    ForgetLastExportFolder();
    viewer->SaveAs();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(std::filesystem::canonical(requests[3].initialDirectory),
              std::filesystem::canonical(dir.path("data/global/monsters")));
}

// "All Directions" writes every direction as quillet --direction all does:
// a GIF per direction, each with that direction's frames, and the viewer
// shows the direction it showed before.
TEST_F(SaveAsTest, AllDirectionsWritesEveryDirection) {
    // File direction k: frames (k + 1) wide, the first 1 high, the second 2.
    const std::vector<TestFrame> frames{Solid(1, 1, 'a'), Solid(1, 2, 'b'), Solid(2, 1, 'c'),
                                        Solid(2, 2, 'd'), Solid(3, 1, 'e'), Solid(3, 2, 'f')};
    auto viewer = Open(Dc6Bytes(3, 2, frames));
    host.viewer = viewer.get();
    viewer->FillDirectionList();
    ListSetCurSel(host.Control(DirectionListId), 1);
    viewer->SetDirection(1, 0);
    hw.Boxes().Clear();
    hw.Backend().QueueSaveFileAnswer(dir.path("all.gif"));
    hw.Backend().WhenIdle([&] {
        const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
        // Ticks the box before OK is pressed. Both happen in the one callback, as the dialog is
        // gone once SaveAs returns.
        InputClick(GetDlgItem(d, ExportAllDirectionsId));
        hw.Click(d, IDOK);
    });
    viewer->SaveAs();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Conversion Complete\nThe files are in " + dir.path("all_gif"));
    // Each file holds one file direction's two frames; together, all three.
    std::vector<int> widths;
    for (int d = 0; d < 3; ++d) {
        const std::string gif = dir.path("all_gif/0" + std::to_string(d) + ".gif");
        int error = 0;
        GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
        ASSERT_NE(file, nullptr) << gif;
        ASSERT_EQ(DGifSlurp(file), GIF_OK);
        ASSERT_EQ(file->ImageCount, 2) << d;
        // The width tells the file directions apart, so two frames of equal width come from the
        // same direction, and heights 1 and 2 show that they are in order.
        EXPECT_EQ(file->SavedImages[0].ImageDesc.Width, file->SavedImages[1].ImageDesc.Width) << d;
        EXPECT_EQ(file->SavedImages[0].ImageDesc.Height, 1) << d;
        EXPECT_EQ(file->SavedImages[1].ImageDesc.Height, 2) << d;
        widths.push_back(file->SavedImages[0].ImageDesc.Width);
        DGifCloseFile(file, &error);
    }
    // The numbering of the files need not follow the order in the file, so the widths are sorted
    // first. 1, 2, 3 then shows that every direction was written once and none twice.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir.path("all_gif/03.gif")));
    EXPECT_EQ(viewer->direction, 1);
}

// With a background colour chosen (its nearest index 200 fills the
// preview), an exported GIF keeps the sprite's holes and the space around
// its frames transparent: read back with giflib, every frame has index 0
// transparent, and index 200 shows nowhere, also with whole-picture frames.
TEST_F(SaveAsTest, TransparencySurvivesABackgroundColour) {
    test::TestColors().background = test::TestBackground;
    // Both frames have undrawn pixels inside their boxes, four in the first and two in the second,
    // so a wrong fill shows even when the picture is cut to the frame's box.
    const std::vector<TestFrame> frames{{{"a.a", ".a.", "a.a"}, -1, 1}, {{"bb", "b.", "bb", ".b"}, 0, 2}};
    auto viewer = Open(Dc6Bytes(1, 2, frames));
    for (bool fullSize : {false, true}) {
        const std::string name = fullSize ? "whole.gif" : "boxes.gif";
        hw.Boxes().Clear();
        hw.Backend().QueueSaveFileAnswer(dir.path(name));
        hw.Backend().WhenIdle([&] {
            const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
            if (fullSize) InputClick(GetDlgItem(d, ExportFullSizeId));
            hw.Click(d, IDOK);
        });
        viewer->SaveAs();
        // The four characters of ".gif" are cut off and "_gif" is added for the folder, so
        // boxes.gif is looked for as boxes_gif/00.gif.
        const std::string gif = dir.path(name.substr(0, name.size() - 4) + "_gif/00.gif");
        int error = 0;
        GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
        ASSERT_NE(file, nullptr) << gif;
        ASSERT_EQ(DGifSlurp(file), GIF_OK);
        ASSERT_EQ(file->ImageCount, 2);
        // Counts pixels of index 0 over both frames. The bounds are 3 x 4, so whole pictures hold
        // 24 pixels, of which 5 and 6 are drawn, leaving 13. With frame boxes only the 6 inner
        // holes are certain, hence the lower limit used for both.
        int holes = 0;
        for (int k = 0; k < file->ImageCount; ++k) {
            GraphicsControlBlock gcb;
            // giflib reports an error when a frame has no graphics control block, so this also
            // checks that every frame carries its own.
            ASSERT_EQ(DGifSavedExtensionToGCB(file, k, &gcb), GIF_OK);
            EXPECT_EQ(gcb.TransparentColor, 0) << name << " frame " << k;
            const SavedImage& image = file->SavedImages[k];
            for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) {
                EXPECT_NE(image.RasterBits[i], test::TestBackground) << name << " frame " << k << " pixel " << i;
                holes += image.RasterBits[i] == 0;
            }
        }
        // The holes inside the frames (4 and 2) at least, and around them
        // in the whole pictures.
        EXPECT_GE(holes, 6) << name;
        DGifCloseFile(file, &error);
    }
}

TEST_F(SaveAsTest, AnUnknownExtensionIsRefused) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a', 1, 1)}));
    hw.Boxes().Clear();
    // The extension has to match as a whole: one that merely begins with "gif" does not pass. No
    // click is queued for the options dialog, because the refusal comes before it.
    hw.Backend().QueueSaveFileAnswer(dir.path("x.gifx"));
    viewer->SaveAs();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Unknown Format");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
}

TEST_F(SaveAsTest, DccFromADc6IsNotImplementedAndDc6IsSavedUnchanged) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a', 1, 1)}));
    hw.Boxes().Clear();
    hw.Backend().QueueSaveFileAnswer(dir.path("x.dcc"));
    // The options come first; then the writer refuses.
    hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
    viewer->SaveAs();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Export Not Implemented");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Export to DCC");
    EXPECT_FALSE(std::filesystem::exists(dir.path("x.dcc")));

    // A trap: saving as DC6 must not ask for options. If the dialog does appear, the test fails
    // and the dialog is closed, since SaveAs would otherwise not return.
    hw.Backend().WhenIdle([&] {
        ADD_FAILURE() << "no options dialog expected";
        EndDialog(FindDialogByTemplate(ExportOptionsTemplate), DialogEndCancel);
    });
    // The mixed case shows that the extension is recognised whatever its spelling, and that the
    // file name is kept as typed.
    hw.Backend().QueueSaveFileAnswer(dir.path("copy.Dc6"));
    viewer->SaveAs();
    EXPECT_EQ(test::ReadFileBytes(dir.path("copy.Dc6")), bytes_);
    // The one message is still the DCC refusal from above. The copy was saved without any message.
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
}

TEST_F(SaveAsTest, TheOptionsDialogShowsTheDefaultsAndCancelWritesNothing) {
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(3, 2, 'a', 1, 1), Solid(1, 4, 'b', 0, 5)}));
    hw.Boxes().Clear();
    hw.Backend().QueueSaveFileAnswer(dir.path("out/hero.gif"));
    // The values are gathered inside the callback, while the controls exist, and compared after
    // SaveAs has closed the dialog. Their order is width, height, delay, then the boxes
    // Transparent, Enabled, Scale and As Pages.
    std::vector<std::string> seen;
    bool disabledRight = false;
    hw.Backend().WhenIdle([&] {
        const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
        // A failed ASSERT leaves only this callback, not the test. The list then stays empty and
        // the comparison after SaveAs fails too.
        ASSERT_NE(d, 0u);
        EXPECT_EQ(GetWindowText(d), "Export Options");
        for (int id : {ExportWidthId, ExportHeightId, ExportDelayId}) seen.push_back(GetWindowText(GetDlgItem(d, id)));
        for (int id : {ExportTransparentId, ExportEnabledId, ExportScaleId, ExportAsPagesId})
            seen.push_back(std::to_string(ButtonGetCheck(GetDlgItem(d, id))));
        // Enabled is ticked but greyed out, so its state is read above and its availability here.
        // All Directions and Scale are checked as the opposite case.
        disabledRight = !IsWindowEnabled(GetDlgItem(d, ExportOptimizePaletteId)) &&
                        !IsWindowEnabled(GetDlgItem(d, ExportEnabledId)) &&
                        IsWindowEnabled(GetDlgItem(d, ExportAllDirectionsId)) &&
                        IsWindowEnabled(GetDlgItem(d, ExportScaleId));
        hw.Click(d, IDCANCEL);
    });
    viewer->SaveAs();
    // Box: columns 0..3, rows -1..4 (frame a from Top 1 - 2, frame b from 5 - 4).
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "6", "1", "1", "1", "0", "0"}));
    EXPECT_TRUE(disabledRight);
    EXPECT_FALSE(std::filesystem::exists(dir.path("out/hero_gif")));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(SaveAsTest, OkWritesTheFilesAndSaysConversionComplete) {
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(3, 2, 'a', 1, 1), Solid(1, 4, 'b', 0, 5)}));
    hw.Boxes().Clear();
    // The test does not create the "out" folder, so the export has to make it along with hero_pcx
    // and the direction's folder inside.
    hw.Backend().QueueSaveFileAnswer(dir.path("out/hero.pcx"));
    hw.Backend().WhenIdle([&] {
        const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
        ASSERT_NE(d, 0u);
        hw.Type(d, ExportWidthId, "10");
        hw.Click(d, IDOK);
    });
    viewer->SaveAs();
    EXPECT_TRUE(std::filesystem::exists(dir.path("out/hero_pcx/00/000.pcx")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("out/hero_pcx/00/001.pcx")));
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Conversion Complete\nThe files are in " + dir.path("out/hero_pcx"));
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
}

TEST_F(SaveAsTest, ThePngFiltersWriteFramesOrOneSheet) {
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(3, 2, 'a', 1, 1), Solid(1, 4, 'b', 0, 5)}));
    // Both exports use the extension .png, so only the chosen filter can tell single frames from a
    // sheet. The filter answer is therefore queued along with each name.
    auto exportAs = [&](const std::string& name, int filter) {
        hw.Backend().QueueSaveFileAnswer(dir.path(name));
        hw.Backend().QueueSaveFilterAnswer(filter);
        hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
        viewer->SaveAs();
    };
    exportAs("frames.png", PngFilter);
    exportAs("sheet.png", SheetFilter);
    EXPECT_TRUE(std::filesystem::exists(dir.path("frames_png/00/001.png")));
    // Each export must leave the other's kind of folder alone, here and in the last check below. A
    // mix-up of the two filters would create one of them.
    EXPECT_FALSE(std::filesystem::exists(dir.path("frames_sheet")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("sheet_sheet/00.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("sheet_sheet/00.json")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("sheet_png")));
}

TEST_F(SaveAsTest, ATargetThatCannotBeCreatedIsReportedWithoutConversionComplete) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a', 1, 1)}));
    // A plain file stands where the export needs a folder, so nothing can be created below it,
    // whatever rights the user running the test has.
    test::WriteFile(dir.path("blocker"), std::string_view("x"));
    hw.Boxes().Clear();
    hw.Backend().QueueSaveFileAnswer(dir.path("blocker/x.gif"));
    hw.Backend().WhenIdle([&] { hw.Click(FindDialogByTemplate(ExportOptionsTemplate), IDOK); });
    viewer->SaveAs();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
    EXPECT_NE(hw.Boxes().Shown()[0].text, "Conversion Complete");
}

// The one naming rule of "Save As" and quillet export: the path without its
// extension below the folder, folders spelled as found on disk, only the
// name for a path that would leave the folder.
TEST(ExportTargetNameTest, FollowsTheGamePathBelowTheFolderInTheSpellingFound) {
    test::TempDir dir;
    // Only these two folders exist, and with capitals. So data\global is expected as Data/Global,
    // while "monsters" and "ui", not found on disk, keep the spelling of the game path.
    std::filesystem::create_directories(dir.path("out/Data/Global"));
    const std::string out = dir.path("out");
    const struct {
        const char* gamePath;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"data\\global\\monsters\\ghost.dc6", "gif", out + "/Data/Global/monsters/ghost.gif"},
        {"data/global/ui/Panel.PCX", "png", out + "/Data/Global/ui/Panel.png"},
        {"ghost.dcc", "bmp", out + "/ghost.bmp"},
        {"..\\..\\evil.dc6", "gif", "evil.gif"},
        {"\\rooted\\x.dc6", "gif", "x.gif"},
    };
    // The last two paths would leave the folder, one through "..", the other through its leading
    // backslash. They give the bare name without the folder in front, so ..\..\evil.dc6 becomes
    // evil.gif.
    for (const auto& c : cases) EXPECT_EQ(ExportTargetName(c.gamePath, out, c.extension), c.expected) << c.gamePath;
}

TEST(ExportOptionsTemplateTest, EveryControlAtItsPlace) {
    // The lookup below finds only registered templates, so the test registers this one itself and
    // does not depend on a dialog having been opened before.
    RegisterExportOptionsTemplate();
    const DialogTemplate* t = FindDialogTemplate(ExportOptionsTemplate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Export Options");
    struct Place {
        int id;
        const char* caption;
        int x, y;
        bool disabled;
    };
    const Place places[] = {{ExportWidthId, "", 50, 16, false},
                            {ExportHeightId, "", 139, 16, false},
                            {ExportTransparentId, "Transparent", 21, 59, false},
                            {ExportScaleId, "Scale", 109, 59, false},
                            {ExportAsPagesId, "As Pages", 21, 78, false},
                            {ExportOptimizePaletteId, "Optimize Palette", 109, 79, true},
                            {ExportEnabledId, "Enabled", 21, 114, true},
                            {ExportFullSizeId, "Full size frames", 90, 114, false},
                            {ExportAllDirectionsId, "All Directions", 21, 130, false},
                            {ExportBoundingBoxId, "Show Bounding Box", 21, 146, false},
                            {ExportDelayId, "", 111, 144, false},
                            {IDOK, "Ok", 37, 169, false},
                            {IDCANCEL, "Cancel", 111, 169, false}};
    // Controls are looked up by id and not by position, so their order in the template may change.
    // A missing one ends the test here, before its iterator is read.
    for (const Place& p : places) {
        const auto it = std::find_if(t->controls.begin(), t->controls.end(),
                                     [&](const ControlTemplate& c) { return c.id == p.id; });
        ASSERT_NE(it, t->controls.end()) << p.id;
        EXPECT_EQ(it->caption, p.caption) << p.id;
        EXPECT_EQ(std::make_pair(it->x, it->y), std::make_pair(p.x, p.y)) << p.id;
        // Masks out the one style bit, so other style flags do not matter. Optimize Palette and
        // Enabled are the two expected to be disabled.
        EXPECT_EQ((it->style & WS_DISABLED) != 0, p.disabled) << p.id;
    }
    // The three number fields accept digits only and align right. Both bits are compared together,
    // so having just one of them fails. The iterator needs no check, because the loop above has
    // already required these ids.
    for (int id : {ExportWidthId, ExportHeightId, ExportDelayId}) {
        const auto it = std::find_if(t->controls.begin(), t->controls.end(),
                                     [&](const ControlTemplate& c) { return c.id == id; });
        EXPECT_EQ(it->style & (ES_NUMBER | ES_RIGHT), ES_NUMBER | ES_RIGHT);
    }
}

}  // namespace
}  // namespace kq
