// The COF viewer with the main window: the component and variant selectors
// filled from the file list's names, the variant choice kept from one COF to
// the next, the header, warning, component and layer-flag texts, the
// composed preview, the animation speed, saving the components, and a COF
// it cannot compose.
#include "viewers/cof_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "export/export_frames.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::BuildCof;
using test::CofSpec;
using test::HostPreview;
using test::HostWindow;
using Bytes = std::vector<std::uint8_t>;

// These numbers index ComponentVariants and ComponentVariantChoice, name the layers of a COF and
// match the entries of the component selector.
constexpr int HD = 0, TR = 1, LG = 2, RA = 3;
// File names below this folder are read in pieces: ZZHDLitWLHTH is token ZZ, component HD, variant
// Lit, mode WL and class HTH. A COF name such as ZZWLHTH has just the token, mode and class, and
// these decide which component files belong to it.
constexpr const char* Root = "data\\global\\monsters\\ZZ\\";
constexpr const char* WalkCof = "data\\global\\monsters\\ZZ\\COF\\ZZWLHTH.cof";
constexpr const char* NeutralCof = "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.cof";

// A one-direction, one-frame component: a solid block of one index whose
// top-left corner lies at (left, -height) from the creature's origin.
Bytes HeadDcc(char ink) { return test::BuildDcc({{{{std::string(3, ink), std::string(3, ink)}, -1, 0, {}}}}); }
// Two columns by four rows, starting two columns right of the origin. It covers columns 2 to 3 and
// rows -4 to -1, clear of the head at columns -1 to 1.
Bytes TorsoDc6(char ink) { return test::Dc6Bytes(1, 1, {test::Solid(2, 4, ink, 2, 0)}); }

class CofViewerTest : public ::testing::Test {
protected:
    CofViewerTest() : cwd_(mod_.path()) {
        EXPECT_TRUE(cwd_.ok());
        test::TestColors().background = test::TestBackground;
        UseLocalFiles = 1;
        ComponentVariantChoice = {};
        ComponentVariants = {"Lit", "Lit", "Lit", "Lit", "Lit"};
        // Two heads in the walk, one in the neutral mode, a torso, legs no
        // COF uses, and a file of another mode and one of another class.
        AddFile("HD\\ZZHDLitWLHTH.DCC", HeadDcc('5'));
        AddFile("HD\\ZZHDCapWLHTH.DCC", HeadDcc('7'));
        AddFile("HD\\ZZHDLitNUHTH.DCC", HeadDcc('6'));
        AddFile("HD\\ZZHDHlmNUHTH.DCC", HeadDcc('8'));
        AddFile("TR\\ZZTRLitWLHTH.DC6", TorsoDc6('c'));
        AddFile("LG\\ZZLGLitWLHTH.DCC", HeadDcc('9'));
        AddFile("TR\\ZZTRLitA1HTH.DC6", TorsoDc6('d'));
        AddFile("TR\\ZZTRLitWL1HS.DC6", TorsoDc6('e'));
        ListAddString(host.Control(HiddenFileListId), "data\\global\\monsters\\ZZ\\COF\\ZZWLHTH.cof");
        ListAddString(host.Control(HiddenFileListId), "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.cof");
        ListAddString(host.Control(HiddenFileListId), "data\\global\\monsters\\YY\\HD\\YYHDLitWLHTH.DCC");
    }
    ~CofViewerTest() override {
        Close();
        UseLocalFiles = 0;
        ComponentVariantChoice = {};
        ComponentVariants = {"Lit", "Lit", "Lit", "Lit", "Lit"};
        for (auto& h : ArchiveSet) {
            if (h != NoHandle) CloseArchive(h);
            h = NoHandle;
        }
    }

    void AddFile(const std::string& relative, const Bytes& bytes) {
        const std::string path = Root + relative;
        std::string local = path;
        // The list keeps backslashes, as in archive names, while the disk path needs forward
        // slashes: on systems other than Windows a backslash is an ordinary character of a file
        // name.
        for (char& c : local)
            if (c == '\\') c = '/';
        test::WriteFile(mod_.path(local), bytes);
        ListAddString(host.Control(HiddenFileListId), path);
        // Kept with its contents so that a test can pack the same files into an archive.
        files_.push_back({path, bytes});
    }

    // Head, torso, right arm (no file); 1 direction of 2 frames.
    static CofSpec WalkSpec() {
        CofSpec layout;
        layout.frames = 2;
        layout.speed = 128;
        // Layers are listed in drawing order, torso before head. The right arm is there to be
        // missing, since no file exists for it.
        layout.layers = {{TR}, {HD, 1, 0, 1, 3}, {RA}};
        return layout;
    }

    // As the main window opens a file.
    CofViewer& Open(const Bytes& bytes, const char* path = WalkCof) {
        Close();
        bytes_ = std::make_unique<Bytes>(bytes);
        viewer_ = std::make_unique<CofViewer>(&host, path, bytes_->data(), static_cast<int>(bytes_->size()));
        viewer_->paletteChoice = &test::TestColors();
        viewer_->FillDirectionList();
        viewer_->UpdateDetailList();
        viewer_->SetDirection(ListGetCurSel(host.Control(DirectionListId)), 0);
        host.viewer = viewer_.get();
        host.Repaint();
        return *viewer_;
    }
    void Close() {
        host.viewer = nullptr;
        viewer_.reset();
    }
    // The user picks an entry of a selector.
    void Pick(int id, int index) {
        ListSetCurSel(host.Control(id), index);
        viewer_->OnCommand(MakeWParam(id, CBN_SELCHANGE), 0);
        host.Repaint();
    }
    std::vector<std::string> Items(int id) {
        std::vector<std::string> items;
        for (int i = 0; i < ListGetCount(host.Control(id)); ++i) items.push_back(ListGetText(host.Control(id), i).value_or("?"));
        return items;
    }
    bool Drawn(const std::string& text) {
        for (const DrawnText& t : hw.Texts(host.hwnd))
            if (t.text == text) return true;
        return false;
    }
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
    // The preview's pixel at (x, y) from the creature's origin, as a test
    // palette index ('a' is index 1).
    char At(int x, int y) {
        const int cx = (HostPreview.right - HostPreview.left + 1) / 2;
        const int cy = (HostPreview.bottom - HostPreview.top + 1) / 2;
        return test::CanvasPicture(host.hwnd, HostPreview.left + cx + x, HostPreview.top + cy + y, 1, 1)[0][0];
    }

    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    // The order of these members matters: cwd_ is built from the path of mod_, and being declared
    // later it is also destroyed first, before the folder it refers to.
    test::TempDir mod_;
    test::ScopedWorkingDirectory cwd_;
    ScopedRecordingMessageBoxes boxes_;
    HostWindow host;
    struct File {
        std::string path;
        Bytes bytes;
    };
    std::vector<File> files_;
    // Declared before viewer_, so the buffer is destroyed after the viewer that points into it.
    std::unique_ptr<Bytes> bytes_;
    std::unique_ptr<CofViewer> viewer_;
};

TEST_F(CofViewerTest, SelectorsAndDetailsHoldTheComponentsOfTheCofsModeAndClass) {
    CofViewer& viewer = Open(BuildCof(WalkSpec()));
    ASSERT_NE(host.Control(ComponentSelectorId), 0u);
    auto box = [&](int id) {
        const Rect r = GetWindowRect(host.Control(id));
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_EQ(box(ComponentSelectorId), (std::vector<int>{350, 40, 474, 189}));
    EXPECT_EQ(box(VariantSelectorId), (std::vector<int>{480, 40, 599, 189}));
    const std::vector<std::string> codes = Items(ComponentSelectorId);
    // The size is asserted because entry 15 is read below.
    ASSERT_EQ(codes.size(), 16u);
    EXPECT_EQ(codes[0], "HD");
    EXPECT_EQ(codes[15], "S8");
    EXPECT_EQ(ListGetCurSel(host.Control(ComponentSelectorId)), 0);
    // In the list's order; other modes, classes and tokens are left out.
    EXPECT_EQ(Items(VariantSelectorId), (std::vector<std::string>{"None", "Cap", "Lit"}));
    // The torso has files in other modes and classes as well, but only the one for WL and HTH
    // counts. The arm has none, which leaves "None" as its whole list.
    EXPECT_EQ(viewer.VariantList(TR), (std::vector<std::string>{"None", "Lit"}));
    EXPECT_EQ(viewer.VariantList(RA), (std::vector<std::string>{"None"}));
    EXPECT_EQ(Items(DetailListId), (std::vector<std::string>{
                                       "data\\global\\monsters\\ZZ\\HD\\ZZHDCapWLHTH.DCC",
                                       "data\\global\\monsters\\ZZ\\HD\\ZZHDLitWLHTH.DCC",
                                       "data\\global\\monsters\\ZZ\\LG\\ZZLGLitWLHTH.DCC",
                                       "data\\global\\monsters\\ZZ\\TR\\ZZTRLitWLHTH.DC6",
                                   }));
    // The first variant of each component is chosen; the arm has none.
    EXPECT_EQ(ListGetCurSel(host.Control(VariantSelectorId)), 1);
    EXPECT_EQ(ComponentVariants[HD], "Cap");
    EXPECT_EQ(ComponentVariants[RA], "None");
    // The two warnings are opposites: the arm is a layer without a file, the legs are files
    // without a layer.
    EXPECT_TRUE(viewer.resource->MissingComponents());
    EXPECT_TRUE(viewer.UnusedComponents());  // the legs
    EXPECT_EQ(viewer.GetDirectionCount(), 1);
    EXPECT_EQ(viewer.GetFrameCount(), 2);
    EXPECT_EQ(Items(FrameListId), (std::vector<std::string>{"0", "1"}));

    // Closing must undo what the viewer added to the host: both selectors, the detail list's
    // entries and the enabled save command.
    Close();
    EXPECT_EQ(host.Control(ComponentSelectorId), 0u);
    EXPECT_EQ(host.Control(VariantSelectorId), 0u);
    EXPECT_EQ(ListGetCount(host.Control(DetailListId)), 0);
    EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, MF_GRAYED);
}

// The neutral mode has heads only: a COF of just the head finds all it uses
// and nothing it leaves unused.
TEST_F(CofViewerTest, ACofWhoseComponentsAllExistShowsNoWarning) {
    CofSpec layout;
    layout.layers = {{HD}};
    CofViewer& viewer = Open(BuildCof(layout), NeutralCof);
    EXPECT_FALSE(viewer.resource->MissingComponents());
    EXPECT_FALSE(viewer.UnusedComponents());
    EXPECT_FALSE(Drawn("*** Missing Components"));
    EXPECT_FALSE(Drawn("*** Unused Components"));
    EXPECT_EQ(Items(DetailListId), (std::vector<std::string>{"data\\global\\monsters\\ZZ\\HD\\ZZHDHlmNUHTH.DCC",
                                                             "data\\global\\monsters\\ZZ\\HD\\ZZHDLitNUHTH.DCC"}));
    // With "None" at entry 0, the first real variant is entry 1, and it is chosen without the user
    // picking anything.
    EXPECT_EQ(At(-1, -1), 'h');  // Hlm, the first: index 8
}

TEST_F(CofViewerTest, PreviewComposesTheChosenVariantsAndNoneLeavesOneOut) {
    Open(BuildCof(WalkSpec()));
    // The torso (index 'c') at columns 2..3, rows -4..-1, the Cap head ('7')
    // at columns -1..1, rows -2..-1, drawn after it.
    EXPECT_EQ(At(2, -4), 'c');
    EXPECT_EQ(At(-1, -1), 'g');
    EXPECT_EQ(At(3, -1), 'c');
    // One column left of the head nothing is drawn, and '-' is the background index.
    EXPECT_EQ(At(-2, -1), '-');

    // The entries are None, Cap and Lit. Entry 2 loads the head with ink '5', which shows as 'e'
    // where Cap showed 'g'.
    Pick(VariantSelectorId, 2);  // Lit
    EXPECT_EQ(ComponentVariantChoice[HD], 2);
    EXPECT_EQ(At(-1, -1), 'e');
    EXPECT_EQ(TextOrNone(330, 190), "Active ? : Yes");
    // The loaded file's path, by its last 20 characters.
    EXPECT_EQ(TextOrNone(330, 205), "\\HD\\ZZHDLitWLHTH.DCC");

    Pick(VariantSelectorId, 0);  // None
    EXPECT_EQ(At(-1, -1), '-');
    // Leaving the head out does not disturb the torso, which is still composed.
    EXPECT_EQ(At(2, -4), 'c');
    EXPECT_TRUE(Drawn("*** Missing Components"));
    EXPECT_EQ(TextOrNone(330, 205), "Missing File:");
    // With no variant chosen there is no real file to name, so XXX fills the place of the
    // variant's three letters.
    EXPECT_EQ(TextOrNone(420, 205), "\\ZZ\\HD\\ZZHDXXXWLHTH.DCC");
}

TEST_F(CofViewerTest, VariantChoiceSurvivesOpeningAnotherCof) {
    Open(BuildCof(WalkSpec()));
    Pick(VariantSelectorId, 2);
    // The layers are the same as in the walk. The path passed to Open is what switches the mode,
    // and with it the files that are found.
    CofSpec neutral = WalkSpec();
    CofViewer& next = Open(BuildCof(neutral), NeutralCof);
    // The neutral mode's heads are Hlm and Lit: entry 2 is Lit again.
    EXPECT_EQ(next.VariantList(HD), (std::vector<std::string>{"None", "Hlm", "Lit"}));
    EXPECT_EQ(ListGetCurSel(host.Control(VariantSelectorId)), 2);
    // What carries over is the position 2, not the name. Lit happens to be at that position in
    // both lists. The pixel 'f', ink '6', shows that the neutral head was loaded and not the
    // walk's.
    EXPECT_EQ(ComponentVariants[HD], "Lit");
    EXPECT_EQ(At(-1, -1), 'f');
    // A choice beyond a list's end becomes its last entry; "None" the first.
    Pick(VariantSelectorId, 0);
    Open(BuildCof(WalkSpec()));
    EXPECT_EQ(ComponentVariantChoice[HD], 1);
}

// Choosing a component refills the variant selector for it. Its state follows from two facts,
// whether the COF has a layer for it and whether a file exists: the legs have a file but no layer,
// the arm a layer but no file.
TEST_F(CofViewerTest, ComponentSelectorShowsEachComponentsStateAndVariants) {
    Open(BuildCof(WalkSpec()));
    Pick(ComponentSelectorId, LG);
    EXPECT_EQ(Items(VariantSelectorId), (std::vector<std::string>{"None", "Lit"}));
    EXPECT_EQ(ListGetCurSel(host.Control(VariantSelectorId)), 1);
    EXPECT_EQ(TextOrNone(330, 190), "Active ? : No");
    EXPECT_EQ(TextOrNone(330, 205), "Unused File:");
    EXPECT_EQ(TextOrNone(420, 205), "\\ZZ\\LG\\ZZLGLitWLHTH.DCC");
    EXPECT_TRUE(Drawn("*** Unused Components"));
    Pick(VariantSelectorId, 0);
    EXPECT_EQ(TextOrNone(420, 205), "None");
    Pick(ComponentSelectorId, RA);
    EXPECT_EQ(TextOrNone(330, 205), "Missing File:");
}

TEST_F(CofViewerTest, WritesTheHeaderAndLayerFlagsAtTheirPlaces) {
    CofSpec layout = WalkSpec();
    // The fields get values that differ from one another, so that one printed in another's place
    // is noticed. The -7 also shows that this byte is printed as a signed number.
    layout.version = 20;
    layout.bytes[1] = -7;
    layout.values[3] = 12345;
    layout.unknown = 9;
    Open(BuildCof(layout));
    struct Line {
        std::string text;
        int x, y;
    };
    // Flags stand in a grid with 70 pixels to a column: component 1 at 330 + 70 = 400, component 3
    // at 330 + 210 = 540. A layer's values are written last one first, each as two digits, so the
    // head's 1, 0, 1, 3 reads 03010001.
    const Line labels[] = {{"Layer", 360, 20}, {"Class", 480, 20}, {"========= COF Header =======", 20, 4},
                           {"Layers:", 20, 20}, {"Frames:", 126, 20}, {"Dirs:", 20, 36}, {"Vers:", 126, 36},
                           {"Speed:", 20, 104}, {"Unk:", 126, 104}, {"Layer Flags:", 330, 241},
                           // Component 1 (TR) at (400, 257), 0 at (330, 257), 3 at (540, 257).
                           {"00000101", 400, 257}, {"03010001", 330, 257}, {"00000101", 540, 257}};
    for (const Line& line : labels) EXPECT_EQ(TextOrNone(line.x, line.y), line.text);
    // Values end at their column (x is the right end here).
    const Line values[] = {{"    3", 100, 20}, {"    2", 220, 20}, {"    1", 100, 36}, {"   20", 220, 36},
                           {"   -7", 100, 54}, {"12345", 220, 88}, {"  128", 100, 104}, {"    9", 220, 104}};
    for (const Line& line : values) {
        const std::string& text = line.text;
        const int right = line.x, y = line.y;
        // The left end of a right-aligned text depends on its width, so the search goes by text
        // and row. The column is then checked as a range of 60 pixels up to the right end.
        const DrawnText* found = nullptr;
        for (const DrawnText& t : hw.Texts(host.hwnd))
            if (t.text == text && t.y == y) found = &t;
        ASSERT_NE(found, nullptr) << text;
        EXPECT_LE(found->x, right);
        EXPECT_GT(found->x, right - 60) << text;
    }
}

TEST_F(CofViewerTest, ACofOfSeventeenLayersShowsOnlyItsHeader) {
    CofSpec layout = WalkSpec();
    // There are 16 components, so 17 layers are one more than can be composed. The header is still
    // shown, and the layer count with it.
    layout.layers.assign(17, test::CofLayerSpec{TR});
    CofViewer& viewer = Open(BuildCof(layout));
    EXPECT_EQ(host.Control(ComponentSelectorId), 0u);
    EXPECT_EQ(ListGetCount(host.Control(DetailListId)), 0);
    EXPECT_TRUE(Drawn("Can't decode this file"));
    EXPECT_TRUE(Drawn("   17"));
    EXPECT_FALSE(Drawn("Layer Flags:"));
    viewer.ComputeBounds(0);
    // 32000 marks bounds that nothing has set. The same value appears for a frame without any
    // layer.
    EXPECT_EQ(viewer.GetBoundsLeft(), 32000);
    ASSERT_FALSE(boxes_->Shown().empty());
    EXPECT_NE(boxes_->Shown()[0].text.find("17 layers"), std::string::npos);
}

// Time in milliseconds times speed, divided by 40, counts 256ths of a frame; the remainder by
// frames * 256 makes it loop. At speed 128, 79 ms gives 252 and still frame 0, 80 ms gives 256 and
// frame 1, and 800 ms gives 2560, which wraps to frame 0 of 10.
TEST_F(CofViewerTest, AnimationRunsAtTheCofsSpeed) {
    // Speed 128: a frame every 80 ms; 256: every 40 ms.
    EXPECT_EQ(CofAnimationFrame(0, 128, 10), 0);
    EXPECT_EQ(CofAnimationFrame(79, 128, 10), 0);
    EXPECT_EQ(CofAnimationFrame(80, 128, 10), 1);
    EXPECT_EQ(CofAnimationFrame(800, 128, 10), 0);
    EXPECT_EQ(CofAnimationFrame(120, 256, 10), 3);
    // The product exceeds 32 bits and wraps to 4294967040. Divided by 40 that is 107374176, which
    // leaves 96 of 2560 and so frame 0. The expectation repeats this unsigned arithmetic, so a
    // version computing in 64 bits could differ.
    EXPECT_EQ(CofAnimationFrame(0xFFFFFFFFu, 256, 10), static_cast<int>((0xFFFFFFFFu * 256u / 40u) % 2560u / 256u));
    // With no frames the remainder would be a division by zero, so the answer is 0.
    EXPECT_EQ(CofAnimationFrame(1000, 256, 0), 0);
}

TEST_F(CofViewerTest, ExportOperationsBoundAndDrawAnyDirection) {
    CofSpec layout = WalkSpec();
    // The COF has four directions while its components have one, and direction 3 must still find a
    // picture.
    layout.directions = 4;
    CofViewer& viewer = Open(BuildCof(layout));
    // Bounds are computed on request, so this has to come before the getters are read.
    viewer.ComputeBounds(3);
    // Torso 2..3 x -4..-1 and head -1..1 x -2..-1.
    EXPECT_EQ(viewer.GetBoundsLeft(), -1);
    EXPECT_EQ(viewer.GetBoundsTop(), -4);
    EXPECT_EQ(viewer.GetBoundsRight(), 3);
    EXPECT_EQ(viewer.GetBoundsBottom(), -1);
    EXPECT_EQ(viewer.GetFrameLeft(0), -1);
    EXPECT_EQ(viewer.GetFrameBottom(0), -1);
    // The components have one frame: the second frame has no layer.
    EXPECT_EQ(viewer.GetFrameLeft(1), 32000);
    // The size follows from the inclusive bounds: -1 to 3 is 5 columns and -4 to -1 is 4 rows.
    DibBitmap bitmap(5, 4, 8);
    bitmap.Fill(0);
    DeviceContext dc;
    // The last two arguments place the creature's origin in the bitmap. With 1 and 4, column -1
    // lands on 0 and row -4 on 0, so the picture fills the bitmap exactly.
    viewer.DrawFrame(dc, bitmap, 3, 0, 1, 4);
    EXPECT_EQ(test::BitmapPicture(bitmap), (test::Picture{"...cc", "...cc", "gggcc", "gggcc"}));
}

TEST_F(CofViewerTest, ExportsTheCompositeWhereThePreviewDrawsIt) {
    // What the export driver hands a writer, kept.
    struct Keeper : Exporter {
        Status Begin(const std::string&, int, int, int, int, int, int, int) override { return {}; }
        void AddFrame(int, int, int, int, const DibBitmap& picture, int, int, int) override {
            pictures.push_back(test::BitmapPicture(picture));
        }
        std::vector<test::Picture> pictures;
    } keeper;
    CofViewer& viewer = Open(BuildCof(WalkSpec()));
    const ExportBounds b = SourceBounds(viewer, viewer.direction);
    // Opaque, so that the background around the parts is the preview's too.
    ExportOptions o;
    o.transparent = 0;
    o.width = b.Width();
    o.height = b.Height();
    ASSERT_EQ(ExportFrames(viewer, keeper, "x.gif", o, viewer.direction, test::TestColors().background), ExportOutcome::Written);
    ASSERT_EQ(keeper.pictures.size(), 2u);
    // Frame 0 as the preview shows it, pixel for pixel around the origin.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            EXPECT_EQ(keeper.pictures[0][y][x], At(b.left + x, b.top + y)) << x << ", " << y;
    EXPECT_NE(keeper.pictures[0], test::Picture(b.Height(), std::string(b.Width(), '-')));
}

TEST_F(CofViewerTest, SavingTheCofOffersItsComponentFiles) {
    test::MpqBuilder archive(64);
    // The archive gets each file of the fixture, including those of another mode and class, so a
    // copy that should not be made would be possible.
    for (const File& f : files_) archive.AddStored(f.path, f.bytes);
    test::TempDir game;
    test::WriteFile(game.path("d2char.mpq"), archive.Build());
    ASSERT_EQ(OpenArchive(game.path("d2char.mpq"), 0, 0, &ArchiveSet[CharSlot]), 1);
    // The viewer is opened before the working directory changes, because its components are read
    // relative to that directory.
    CofViewer& viewer = Open(BuildCof(WalkSpec()));
    // Copies land in the working directory: a fresh one.
    test::TempDir target;
    test::ScopedWorkingDirectory into(target.path());

    boxes_->Clear();
    // Answers are queued ahead of the call, since the question is asked and answered inside it.
    boxes_->QueueAnswer(MessageResult::No);
    viewer.SaveRelatedFiles(CharSlot);
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text, "Do you want to save the related.DCC files to disk also ?");
    EXPECT_EQ(boxes_->Shown()[0].caption, "Notice");
    EXPECT_EQ(boxes_->Shown()[0].buttons, MessageButtons::YesNo);
    // After No, not even the folders are created.
    EXPECT_FALSE(std::filesystem::exists(target.path("data")));

    boxes_->QueueAnswer(MessageResult::Yes);
    viewer.SaveRelatedFiles(CharSlot);
    // The copy is compared byte for byte, and the folder structure of the archive name is rebuilt
    // below the working directory.
    EXPECT_EQ(test::ReadFileBytes(target.path("data/global/monsters/ZZ/TR/ZZTRLitWLHTH.DC6")), TorsoDc6('c'));
    EXPECT_TRUE(std::filesystem::exists(target.path("data/global/monsters/ZZ/HD/ZZHDCapWLHTH.DCC")));
    EXPECT_TRUE(std::filesystem::exists(target.path("data/global/monsters/ZZ/LG/ZZLGLitWLHTH.DCC")));
    // The legs are saved although no layer uses them, but a torso of another mode is not: what
    // counts is the COF's token, mode and class.
    EXPECT_FALSE(std::filesystem::exists(target.path("data/global/monsters/ZZ/TR/ZZTRLitA1HTH.DC6")));
}

}  // namespace
}  // namespace kq
