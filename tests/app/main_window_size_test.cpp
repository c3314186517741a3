// The main window's size: every control's place at two larger sizes, the
// smallest size, and the size kept between runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/user_config.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "viewers/view_state.h"

namespace kq {
namespace {

// How far a control's edges moved: its left and top edges, its width and height.
struct Moved {
    int dx, dy, dw, dh;
    bool operator==(const Moved&) const = default;
};

void PrintTo(const Moved& m, std::ostream* os) { *os << "(" << m.dx << ", " << m.dy << ", " << m.dw << ", " << m.dh << ")"; }

constexpr int Label = -1;  // "Direction" and "Frame"

// Worked out by hand for a client area 200 x 150 pixels larger than the
// template's, and 101 x 1 larger: the left column takes half the extra
// width (100; 50), the right column the rest (100; 51); the preview half
// the extra height (75; 0), the lists below it the rest (75; 1).
struct Expected {
    int id;
    Moved large, odd;
};
const std::vector<Expected> ExpectedMoves = {
    {InformationFrameId, {0, 0, 100, 0}, {0, 0, 50, 0}},
    {DirectionListId, {100, 0, 0, 0}, {50, 0, 0, 0}},
    {FrameListId, {100, 0, 0, 0}, {50, 0, 0, 0}},
    {Dc6PreviewButtonId, {100, 0, 0, 0}, {50, 0, 0, 0}},  // 1089 while the DC6 viewer lives
    {Label, {100, 0, 0, 0}, {50, 0, 0, 0}},
    {PreviewFrameId, {0, 0, 100, 75}, {0, 0, 50, 0}},
    {RunFrameButtonId, {0, 75, 0, 0}, {0, 0, 0, 0}},
    {RunDirectionButtonId, {0, 75, 0, 0}, {0, 0, 0, 0}},
    {StepDownButtonId, {0, 75, 0, 0}, {0, 0, 0, 0}},
    {StepModeButtonId, {0, 75, 0, 0}, {0, 0, 0, 0}},
    {StepUpButtonId, {0, 75, 0, 0}, {0, 0, 0, 0}},
    {StepHintId, {100, 75, 0, 0}, {50, 0, 0, 0}},
    {FileListId, {0, 75, 100, 75}, {0, 0, 50, 1}},
    {DrawingFrameTopId, {100, 0, 100, 75}, {50, 0, 51, 0}},
    {DrawingFrameBottomId, {100, 75, 100, 0}, {50, 0, 51, 0}},
    {DetailListId, {100, 75, 100, 75}, {50, 0, 51, 1}},
    {PaletteListId, {100, 150, 100, 0}, {50, 1, 51, 0}},
    {PaletteRadioId, {100, 150, 0, 0}, {50, 1, 0, 0}},
    {IndexRadioId, {100, 150, 0, 0}, {50, 1, 0, 0}},
    {ShiftRadioId, {100, 150, 0, 0}, {50, 1, 0, 0}},
    {Pl2RadioId, {100, 150, 0, 0}, {50, 1, 0, 0}},
    {MapNumberId, {200, 150, 0, 0}, {101, 1, 0, 0}},
    {MapSpinnerId, {200, 150, 0, 0}, {101, 1, 0, 0}},
    {HiddenListId, {100, 0, 0, 0}, {50, 0, 0, 0}},
    {PanHintId, {0, 150, 0, 0}, {0, 1, 0, 0}},
    {DirectionHintId, {0, 150, 0, 0}, {0, 1, 0, 0}},
    {FileSizeLabelId, {100, 150, 0, 0}, {50, 1, 0, 0}},
    {FileSourceLabelId, {100, 150, 100, 0}, {50, 1, 51, 0}},
};

class MainWindowSizeTest : public test::MainWindowTest {
protected:
    struct Placed {
        Hwnd hwnd;
        int id;
        Rect rect;
    };
    std::vector<Placed> Controls() const {
        std::vector<Placed> all;
        for (Hwnd child : ChildWindows(main)) all.push_back({child, GetDlgCtrlID(child), GetWindowRect(child)});
        return all;
    }
    Point ClientSize() const {
        const Rect r = GetClientRect(main);
        return {RectWidth(r), RectHeight(r)};
    }
    void Resize(int width, int height) {
        const Rect r = GetWindowRect(main);
        InputPlaceWindow(main, r.left, r.top, width, height);
        Pump();
    }
    // Every control of the template against its place at the template's size.
    void ExpectMoves(const std::vector<Placed>& before, Moved Expected::*size) {
        ASSERT_EQ(before.size(), ExpectedMoves.size() + 1);  // the two labels share a line
        for (const Placed& control : before) {
            const auto expected = std::find_if(ExpectedMoves.begin(), ExpectedMoves.end(),
                                               [&](const Expected& e) { return e.id == control.id; });
            ASSERT_NE(expected, ExpectedMoves.end()) << control.id;
            const Rect now = GetWindowRect(control.hwnd);
            const Moved moved{now.left - control.rect.left, now.top - control.rect.top,
                              RectWidth(now) - RectWidth(control.rect), RectHeight(now) - RectHeight(control.rect)};
            const Moved wanted = size ? (*expected).*size : Moved{0, 0, 0, 0};
            EXPECT_EQ(moved, wanted) << "control " << control.id;
        }
    }
};

TEST_F(MainWindowSizeTest, ControlsFollowTwoLargerSizesAndTheTemplateSizeIsTheSmallest) {
    const std::vector<Placed> before = Controls();
    const Point start = ClientSize();
    EXPECT_EQ(GetMinTrackSize(main), start);
    EXPECT_TRUE(GetWindowStyle(main) & WS_THICKFRAME);

    Resize(start.x + 200, start.y + 150);
    EXPECT_EQ(ClientSize(), (Point{start.x + 200, start.y + 150}));
    ExpectMoves(before, &Expected::large);
    // The viewer paints into the preview it is given now.
    Rect preview;
    window->viewer->GetPreviewRect(preview);
    EXPECT_EQ(RectWidth(preview), RectWidth(Preview()));
    EXPECT_EQ(RectHeight(preview), RectHeight(GetWindowRect(Control(PreviewFrameId))) - 2);
    EXPECT_EQ(RectWidth(GetWindowRect(Control(PreviewFrameId))), DialogUnitsToPixelsX(204) + 100);

    Resize(start.x + 101, start.y + 1);
    ExpectMoves(before, &Expected::odd);

    // Smaller than the template: held at the template's size, where every
    // control is back in its place.
    Resize(start.x - 40, start.y - 300);
    EXPECT_EQ(ClientSize(), start);
    ExpectMoves(before, nullptr);
}

TEST_F(MainWindowSizeTest, TheSizeIsKeptInTheUsersConfigurationFolderForTheNextRun) {
    const Point start = ClientSize();
    Resize(start.x + 60, start.y + 40);
    Command(CmdExit);
    EXPECT_EQ(test::ReadFileText(config_.path("korvane-quillet/window.ini")),
              "MainWindowWidth=" + std::to_string(start.x + 60) + "\nMainWindowHeight=" + std::to_string(start.y + 40) +
                  "\n");
}

TEST_F(MainWindowSizeTest, TheRememberedSizeIsTakenBackAndLaidOut) {
    const std::vector<Placed> before = Controls();
    const Point start = ClientSize();
    ASSERT_TRUE(WriteUserSettings("window.ini", {{"MainWindowWidth", start.x + 200}, {"MainWindowHeight", start.y + 150}}));
    window->RestoreWindowSize();
    Pump();
    EXPECT_EQ(ClientSize(), (Point{start.x + 200, start.y + 150}));
    ExpectMoves(before, &Expected::large);
}

}  // namespace
}  // namespace kq
