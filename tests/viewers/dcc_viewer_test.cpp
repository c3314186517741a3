// The DCC viewer with the main window: its life and menu item, the angle
// slots of the display directions and the decoding each direction gets once,
// the frame list, the detail list of stream sizes and folded contents, the
// texts and the preview it paints, the frame boxes and drawing the export
// uses, saving, and a damaged file.
#include "viewers/dcc_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::BuildDcc;
using test::CanvasPicture;
using test::DccPicture;
using test::DccRawDirection;
using test::HostPreview;
using test::HostWindow;
using test::Picture;

using Bytes = std::vector<std::uint8_t>;

// In the pictures '1'..'9' are palette indexes 1..9, which the canvas reads
// back as 'a'..'i'.
DccPicture Frame(std::vector<std::string> rows, int xoffset = 0, int yoffset = 0) {
    return {std::move(rows), xoffset, yoffset, {}};
}

class DccViewerTest : public ::testing::Test {
protected:
    DccViewerTest() { test::TestColors().background = test::TestBackground; }
    ~DccViewerTest() override { Close(); }

    // As the main window opens a file: lists, details, the selected direction.
    DccViewer& Open(const Bytes& bytes) {
        Close();
        bytes_ = std::make_unique<Bytes>(bytes);  // exactly sized: a read past it is caught
        viewer_ = std::make_unique<DccViewer>(&host, "data\\global\\monsters\\test.dcc", bytes_->data(),
                                              static_cast<int>(bytes_->size()));
        viewer_->paletteChoice = &test::TestColors();
        viewer_->FillDirectionList();
        viewer_->UpdateDetailList();
        viewer_->SetDirection(ListGetCurSel(host.Control(DirectionListId)), 0);
        host.viewer = viewer_.get();
        return *viewer_;
    }
    void Close() {
        host.viewer = nullptr;
        viewer_.reset();
    }
    // A direction change as the main window makes it.
    void ChooseDirection(int d) {
        ListSetCurSel(host.Control(DirectionListId), d);
        viewer_->SetDirection(d, 0);
        viewer_->FillFrameList();
        viewer_->UpdateDetailList();
    }
    std::vector<std::string> Details() {
        std::vector<std::string> lines;
        const Hwnd list = host.Control(DetailListId);
        for (int i = 0; i < ListGetCount(list); ++i) lines.push_back(ListGetText(list, i).value_or("?"));
        return lines;
    }
    // The text drawn last at exactly (x, y), or null.
    const DrawnText* TextAt(int x, int y) {
        const DrawnText* found = nullptr;
        for (const DrawnText& t : hw.Texts(host.hwnd))
            if (t.x == x && t.y == y) found = &t;
        return found;
    }
    std::string TextOrNone(int x, int y) {
        const DrawnText* t = TextAt(x, y);
        return t ? t->text : "(none)";
    }
    Picture Preview(int x, int y, int width, int height) {
        return CanvasPicture(host.hwnd, HostPreview.left + x, HostPreview.top + y, width, height);
    }

    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    HostWindow host;
    std::unique_ptr<Bytes> bytes_;
    std::unique_ptr<DccViewer> viewer_;
};

// Eight directions of one frame; file direction k is one pixel of index k + 1.
Bytes EightDirections() {
    std::vector<std::vector<DccPicture>> directions;
    for (int k = 0; k < 8; ++k) directions.push_back({Frame({std::string(1, static_cast<char>('1' + k))})});
    return BuildDcc(directions);
}

TEST_F(DccViewerTest, WorksOnTheMainWindowsBytesAndOwnsSaveAsWhileItLives) {
    EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, MF_GRAYED);
    {
        const Bytes bytes = BuildDcc({{Frame({"12"})}});
        auto viewer = std::make_unique<DccViewer>(&host, "x.dcc", bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(viewer->IsBusy(), 0);
        EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, 0u);
        EXPECT_EQ(viewer->resource->Data().data(), bytes.data());
        // Nothing is decoded before the first direction is set.
        EXPECT_EQ(viewer->resource->GetFileDirectionDc6(0), nullptr);
        viewer->FillDirectionList();
        viewer->UpdateDetailList();
        EXPECT_GT(ListGetCount(host.Control(DetailListId)), 0);
    }
    EXPECT_EQ(ListGetCount(host.Control(DetailListId)), 0);
    EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, MF_GRAYED);
}

TEST_F(DccViewerTest, DisplayDirectionsAreAngleSlotsOfTheFileDirections) {
    DccViewer& viewer = Open(EightDirections());
    EXPECT_EQ(viewer.GetDirectionCount(), 8);
    EXPECT_EQ(viewer.GetFrameCount(), 1);
    EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 8);
    EXPECT_EQ(ListGetText(host.Control(DirectionListId), 7).value_or(""), " 7");
    // Display direction 0 is slot 0, file direction 4.
    EXPECT_EQ(viewer.direction, 0);
    EXPECT_NE(viewer.resource->GetFileDirectionDc6(4), nullptr);

    ChooseDirection(1);
    EXPECT_EQ(viewer.direction, 4);
    EXPECT_EQ(viewer.CurrentFileDirection(), 0);
    host.Repaint();
    EXPECT_EQ(TextOrNone(330, 4), "   Direction number in file\t= 0");
    EXPECT_EQ(Preview(152, 127, 1, 1), (Picture{"a"}));  // index 1: file direction 0

    ChooseDirection(7);
    EXPECT_EQ(viewer.direction, 28);
    EXPECT_EQ(viewer.CurrentFileDirection(), 3);
    for (int fd : {1, 2, 5, 6, 7}) EXPECT_EQ(viewer.resource->GetFileDirectionDc6(fd), nullptr) << fd;
}

TEST_F(DccViewerTest, ADirectionSeenBeforeIsNotDecodedAgain) {
    DccViewer& viewer = Open(EightDirections());
    ChooseDirection(1);
    const Dc6File* first = viewer.resource->GetFileDirectionDc6(0);
    ASSERT_NE(first, nullptr);
    ChooseDirection(2);
    ChooseDirection(1);
    EXPECT_EQ(viewer.resource->GetFileDirectionDc6(0), first);
    // Only an explicit reload builds it anew.
    viewer.SetDirection(1, 1);
    EXPECT_NE(viewer.resource->GetFileDirectionDc6(0), first);
}

// A direction whose later cells need masks from a PixelMask stream it does
// not have: "Null PixelMaskSize" ("Notice") once each time it is decoded,
// by the viewer, from what the decoder returns; a conversion says it for
// every direction it decodes.
TEST_F(DccViewerTest, AMissingPixelMaskStreamIsNoticedOncePerDecoding) {
    test::DccEncodeOptions options;
    options.omitPixelMask = true;
    const std::vector<DccPicture> frames{Frame({"12", "34"}), Frame({"56", "78"})};
    hw.Boxes().Clear();
    DccViewer& viewer = Open(BuildDcc({frames, frames}, options));
    auto notices = [&] {
        int n = 0;
        for (const MessageBoxRequest& box : hw.Boxes().Shown())
            n += box.text == "Null PixelMaskSize" && box.caption == "Notice";
        return n;
    };
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    viewer.SetDirection(0, 0);  // decoded before: nothing
    EXPECT_EQ(notices(), 1);
    viewer.SetDirection(0, 1);
    EXPECT_EQ(notices(), 2);
    test::TempDir dir;
    EXPECT_TRUE(viewer.SaveNative(dir.path("x.dc6").c_str(), "dc6"));
    // Only the direction not decoded yet is decoded for the conversion.
    EXPECT_EQ(notices(), 3);
    ASSERT_EQ(hw.Boxes().Shown().size(), 4u);
    EXPECT_EQ(hw.Boxes().Shown()[3].text, "Conversion Complete");
}

TEST_F(DccViewerTest, FrameListKeepsASelectionTheDirectionStillHas) {
    Open(BuildDcc({{Frame({"1"}), Frame({"2"}), Frame({"3"}), Frame({"4"}), Frame({"5"}), Frame({"6"})}}));
    const Hwnd frames = host.Control(FrameListId);
    EXPECT_EQ(ListGetCount(frames), 6);
    EXPECT_EQ(ListGetText(frames, 5).value_or(""), "5");
    ListSetCurSel(frames, 4);
    viewer_->FillFrameList();
    EXPECT_EQ(ListGetCurSel(frames), 4);

    Open(BuildDcc({{Frame({"1"}), Frame({"2"}), Frame({"3"}), Frame({"4"}), Frame({"5"})}}));
    EXPECT_EQ(ListGetCurSel(frames), 4);
    Open(BuildDcc({{Frame({"1"}), Frame({"2"})}}));
    EXPECT_EQ(ListGetCount(frames), 2);
    EXPECT_EQ(ListGetCurSel(frames), 0);
}

TEST_F(DccViewerTest, WritesTheHeadersAtTheirPlaces) {
    // One direction of one 2 x 2 frame. Its data starts at byte 19 (15 + one
    // offset), bit 152; the direction header takes 62 bits and the frame
    // header 5 x 16 + 1, so the streams' sizes follow at bit 295.
    test::DccFileFields fields;
    fields.tag = 7;
    fields.coded_size = 1234;
    DccRawDirection dir = test::EncodeDccDirection({Frame({"12", "34"}, -3, 5)});
    Open(test::LayOutDcc({dir}, fields));
    host.Repaint();
    struct Line {
        std::string text;
        int x, y;
    } lines[] = {
        {"file_signature\t= 116", 20, 20},
        {"version\t= 6", 20, 36},
        {"directions\t= 1", 20, 52},
        {"frames_per_dir\t= 1", 20, 68},
        {"tag\t\t= 7", 20, 84},
        {"coded_size\t= 1234", 20, 100},
        // The DC6 form: 24 + 4 table + 32 frame header + two rows of
        // (count, 2 pixels, row end) = 68 bytes, against 1000 coded.
        {"Outsize Mismatch -957", 20, 116},
        {"   Direction number in file\t= 0", 330, 4},
        {"   outsize_coded\t\t= 1000", 330, 20},
        {"   compression_flag\t= 0", 330, 36},
        {"   variable0_bits\t\t=  0  ( 0 bits)", 330, 52},
        {"   width_bits\t\t=  9  (16 bits)", 330, 68},
        {"   height_bits\t\t=  9  (16 bits)", 330, 84},
        {"   xoffset_bits\t\t=  9  (16 bits)", 330, 100},
        {"   yoffset_bits\t\t=  9  (16 bits)", 330, 116},
        {"   optional_data_bits\t=  0  ( 0 bits)", 330, 132},
        {"   coded_bytes_bits\t=  9  (16 bits)", 330, 148},
        {"   box \t\t= (-3, 4) -> (-2, 5)", 330, 164},
        {"   box width, height\t= 2, 2", 330, 180},
        {"   left, bottom\t\t= -3, 5", 330, 196},
        {"data = 000127", 330, 212},
        {"width = 2", 330, 250},
        {"height = 2", 450, 250},
        {"xoffset = -3", 330, 266},
        {"yoffset = 5", 450, 266},
        {"coded_bytes = 100", 330, 298},
        {" new = 8", 480, 298},
        {"frame_top_down = 0", 330, 314},
        {"box = (-3, 4) - (-2, 5)", 330, 330},
    };
    for (const Line& line : lines) EXPECT_EQ(TextOrNone(line.x, line.y), line.text);
    EXPECT_EQ(hw.Texts(host.hwnd).size(), std::size(lines));
}

TEST_F(DccViewerTest, OutsizeMismatchShowsOnlyWhatTheDc6FormDiffersBy) {
    // 68 bytes of DC6 (see above) for 1 frame: 43 coded is exactly right.
    struct Case {
        std::uint32_t outsize;
        std::string line;
    } cases[] = {{43, "(none)"}, {42, "Outsize Mismatch 1"}, {44, "Outsize Mismatch -1"}};
    for (const Case& c : cases) {
        DccRawDirection dir = test::EncodeDccDirection({Frame({"12", "34"})});
        dir.outsize_coded = c.outsize;
        Open(test::LayOutDcc({dir}));
        ASSERT_EQ(viewer_->resource->Direction(0).dc6Size, 68u);
        host.Repaint();
        EXPECT_EQ(TextOrNone(20, 116), c.line) << c.outsize;
    }
}

TEST_F(DccViewerTest, FrameFieldsWithoutWidthAreNotShown) {
    // optional_data of 3 in 2 bits, or not coded at all; the detail list
    // reads past the optional bytes either way.
    for (std::uint32_t code : {0u, 2u}) {
        DccRawDirection dir = test::EncodeDccDirection({Frame({"12"})});
        dir.widthCodes[5] = code;
        if (code != 0) {
            dir.frames[0].optional_data = 3;
            dir.optionalBytes = {0xFF, 0xFF, 0xFF};
        }
        Open(test::LayOutDcc({dir}));
        host.Repaint();
        EXPECT_EQ(TextOrNone(330, 282), code ? "optional_data = 3" : "(none)");
        EXPECT_EQ(TextOrNone(330, 234), "(none)");  // variable0 has no width either
        EXPECT_EQ(Details(), (std::vector<std::string>{"PixelMaskBitstreamSize = 0", "PixelMaskBitstream = 0"}))
            << code;
    }
}

TEST_F(DccViewerTest, DetailListFoldsLongStreamsIntoThirtyTwoBits) {
    // One frame needs no equal-cell bits; the stream is made 40 bits long:
    // 0x12345678, then 0xA5, which lands on bits 0..7.
    DccRawDirection dir = test::EncodeDccDirection({Frame({"12"})}, {.equalCellsStream = true});
    dir.equalCells = {};
    dir.equalCells.Put(0x12345678, 32);
    dir.equalCells.Put(0xA5, 8);
    Open(test::LayOutDcc({dir}));
    EXPECT_EQ(Details(), (std::vector<std::string>{"EqualCellsBitstreamSize = 40", "PixelMaskBitstreamSize = 0",
                                                   "EqualCellsBitstream = " + std::to_string(0x123456FD),
                                                   "PixelMaskBitstream = 0"}));
}

TEST_F(DccViewerTest, DetailListShowsEveryPresentStream) {
    // Two frames over the same cells, the second reading masks; EncodingType
    // alternates raw and displaced codes.
    DccRawDirection dir = test::EncodeDccDirection(
        {Frame({"1212", "3434"}), Frame({"5656", "7878"})},
        {.equalCellsStream = true, .encodingTypeStream = true, .raw = test::RawCodes::Alternate});
    auto bitsOf = [](const test::BitWriter& w) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < w.Bytes().size() && i < 4; ++i) value |= std::uint32_t{w.Bytes()[i]} << (8 * i);
        return static_cast<int>(value);
    };
    auto size = [](const test::BitWriter& w) { return std::to_string(w.BitCount()); };
    ASSERT_LE(dir.rawPixelCodes.BitCount(), 32u);
    Open(test::LayOutDcc({dir}));
    EXPECT_EQ(Details(), (std::vector<std::string>{
                             "EqualCellsBitstreamSize = " + size(dir.equalCells),
                             "PixelMaskBitstreamSize = " + size(dir.pixelMask),
                             "EncodingTypeBitstreamSize = " + size(dir.encodingType),
                             "RawPixelCodesBitstreamSize = " + size(dir.rawPixelCodes),
                             "EqualCellsBitstream = " + std::to_string(bitsOf(dir.equalCells)),
                             "PixelMaskBitstream = " + std::to_string(bitsOf(dir.pixelMask)),
                             "EncodingTypeBitstream = " + std::to_string(bitsOf(dir.encodingType)),
                             "RawPixelCodesBitstream = " + std::to_string(bitsOf(dir.rawPixelCodes)),
                         }));
}

TEST_F(DccViewerTest, CopiedCellsAreReportedForTheDirectionAndTheFrame) {
    // Frame 1's only cell is as wide as frame 0's, two pixels further right,
    // and written as equal: a copy.
    DccPicture copy = Frame({".."}, 2, 0);
    copy.equalCells = {{0, 0}};
    Open(BuildDcc({{Frame({"12"}), copy}}, {.equalCellsStream = true}));
    host.Repaint();
    EXPECT_EQ(TextOrNone(20, 100), "Copy Detected in frame 1");
    EXPECT_EQ(TextOrNone(330, 346), "(none)");  // frame 0 selected
    ListSetCurSel(host.Control(FrameListId), 1);
    host.Repaint();
    EXPECT_EQ(TextOrNone(330, 346), "Copy Detected");
    EXPECT_EQ(Preview(153, 126, 4, 3), (Picture{"----", "-ab-", "----"}));
}

TEST_F(DccViewerTest, PreviewPutsTheOriginAtTheCentre) {
    // The bitmap is 304 x 256 at zoom 1, its centre (152, 128). xoffset -2
    // and the pan put the left column at 152 - 2 + 3; yoffset 1 and height 2
    // the top row at 128 + 1 - 2 - 4.
    Open(BuildDcc({{Frame({"121", "2.1"}, -2, 1)}}));
    PanX = 3;
    PanY = -4;
    host.Repaint();
    EXPECT_EQ(Preview(152, 122, 5, 4), (Picture{"-----", "-aba-", "-b-a-", "-----"}));
    ZoomFactor = 2;  // 152 x 128: centre (76, 64), each pixel doubled
    PanX = PanY = 0;
    host.Repaint();
    EXPECT_EQ(Preview(2 * 74, 2 * 63, 6, 2), (Picture{"aabbaa", "aabbaa"}));
}

TEST_F(DccViewerTest, AnimationMovesThePictureWhileTheTextFollowsTheList) {
    DccViewer& viewer = Open(BuildDcc({{Frame({"1"}), Frame({"22"}), Frame({"333"})}}));
    ListSetCurSel(host.Control(FrameListId), 1);
    viewer.animating = 1;
    AnimationCounter = 2;
    host.Repaint();
    EXPECT_EQ(TextOrNone(330, 250), "width = 2");
    EXPECT_EQ(Preview(151, 126, 5, 3), (Picture{"-----", "-ccc-", "-----"}));
    AnimationCounter = 3;  // beyond the frames: the first
    host.Repaint();
    EXPECT_EQ(Preview(151, 126, 5, 3), (Picture{"-----", "-a---", "-----"}));
}

TEST_F(DccViewerTest, ExportBoxesAndDrawingAgree) {
    // Frame boxes from the decoder; drawn at (-left, -top) every pixel of the
    // direction lands inside its bounds.
    DccViewer& viewer = Open(BuildDcc({{Frame({"12", "34"}, 1, 2), Frame({"5"}, 3, 0)}}));
    EXPECT_EQ(viewer.GetFrameLeft(0), 1);
    EXPECT_EQ(viewer.GetFrameTop(0), 1);
    EXPECT_EQ(viewer.GetFrameRight(0), 2);
    EXPECT_EQ(viewer.GetFrameBottom(0), 2);
    EXPECT_EQ(viewer.GetFrameLeft(1), 3);
    EXPECT_EQ(viewer.GetFrameTop(1), 0);
    viewer.ComputeBounds(0);
    EXPECT_EQ(viewer.GetBoundsLeft(), 1);
    EXPECT_EQ(viewer.GetBoundsTop(), 0);
    EXPECT_EQ(viewer.GetBoundsRight(), 3);
    EXPECT_EQ(viewer.GetBoundsBottom(), 2);

    DibBitmap picture(3, 3, 8);
    picture.Fill(test::TestBackground);
    DeviceContext dc;
    for (int f = 0; f < viewer.GetFrameCount(); ++f)
        viewer.DrawFrame(dc, picture, 5, f, -viewer.GetBoundsLeft(), -viewer.GetBoundsTop());
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"--e", "ab-", "cd-"}));
}

TEST_F(DccViewerTest, SavesDccUnchangedAndDc6Converted) {
    test::TempDir dir;
    const Bytes original = BuildDcc({{Frame({"12", "34"}, -1, 1)}, {Frame({"5"})}});
    DccViewer& viewer = Open(original);
    hw.Boxes().Clear();
    EXPECT_TRUE(viewer.SaveNative(dir.path("a/b/upper.dcc").c_str(), "DCC"));
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b/upper.dcc")), original);
    EXPECT_TRUE(viewer.SaveNative(dir.path("x.dc6").c_str(), "Dc6"));
    const Dc6File converted(test::ReadFileBytes(dir.path("x.dc6")));
    EXPECT_EQ(converted.GetDirectionCount(), 2);
    EXPECT_EQ(converted.GetFramesPerDirection(), 1);
    ASSERT_EQ(hw.Boxes().Shown().size(), 2u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "File saved");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Export to dcc");
    EXPECT_EQ(hw.Boxes().Shown()[1].text, "Conversion Complete");
    EXPECT_EQ(hw.Boxes().Shown()[1].caption, "Export to dc6");
    for (const char* other : {"gif", "pcx", "dc", "dccx", ""}) {
        EXPECT_FALSE(viewer.SavesNatively(other)) << other;
        EXPECT_FALSE(viewer.SaveNative(dir.path("other.x").c_str(), other)) << other;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("other.x")));
    EXPECT_EQ(hw.Boxes().Shown().size(), 2u);
}

TEST_F(DccViewerTest, AFailedSaveSaysSoAndNotThatItWorked) {
    test::TempDir dir;
    test::WriteFile(dir.path("blocker"), std::string_view("x"));
    DccViewer& viewer = Open(BuildDcc({{Frame({"12"})}}));
    hw.Boxes().Clear();
    // The faults are Save As's to show; no success notice is shown.
    for (const char* extension : {"dcc", "dc6"}) {
        EXPECT_TRUE(viewer.SavesNatively(extension));
        const Status saved = viewer.SaveNative(dir.path(std::string("blocker/x.") + extension).c_str(), extension);
        ASSERT_FALSE(saved) << extension;
        const FaultBox box = DesktopMessageFor(saved.error());
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text, "Cannot Create File");
    }
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(DccViewerTest, StreamsClaimingMoreThanTheFileHoldsAreReadToItsEnd) {
    // An EqualCells size of 2^20 - 1 bits: the direction is reported damaged
    // when decoded, and the detail list reads 0 past the last byte.
    DccRawDirection dir = test::EncodeDccDirection({Frame({"12"})}, {.equalCellsStream = true});
    dir.equalCellsSizeOverride = 0xFFFFF;
    hw.Boxes().Clear();
    Open(test::LayOutDcc({dir}));
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    const std::vector<std::string> details = Details();
    ASSERT_EQ(details.size(), 4u);
    EXPECT_EQ(details[0], "EqualCellsBitstreamSize = 1048575");
    EXPECT_EQ(details[3], "PixelMaskBitstream = 0");
    host.Repaint();
    EXPECT_EQ(TextOrNone(20, 116), "(none)");  // nothing was built to compare
    EXPECT_EQ(Preview(140, 116, 24, 24), Picture(24, std::string(24, '-')));
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
}

TEST_F(DccViewerTest, DamagedFileShowsNothingAndOneMessage) {
    Bytes tooMany = BuildDcc({{Frame({"1"})}});
    tooMany[2] = 40;  // directions
    Bytes cut = BuildDcc({{Frame({"12", "34"})}, {Frame({"5"})}});
    cut.resize(22);  // inside the first direction's header
    for (const Bytes& bytes : {tooMany, cut}) {
        hw.Boxes().Clear();
        DccViewer& viewer = Open(bytes);
        ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
        EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
        EXPECT_EQ(viewer.GetDirectionCount(), 0);
        EXPECT_EQ(viewer.GetFrameCount(), 0);
        EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 0);
        EXPECT_EQ(ListGetCount(host.Control(FrameListId)), 0);
        EXPECT_TRUE(Details().empty());
        ChooseDirection(0);
        host.Repaint();
        EXPECT_EQ(TextOrNone(330, 4), "(none)");
        EXPECT_EQ(Preview(140, 116, 24, 24), Picture(24, std::string(24, '-')));
        DibBitmap picture(2, 2, 8);
        picture.Fill(test::TestBackground);
        DeviceContext dc;
        viewer.DrawFrame(dc, picture, 0, 0, 0, 0);
        EXPECT_EQ(test::BitmapPicture(picture), (Picture{"--", "--"}));
        EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    }
}

}  // namespace
}  // namespace kq
