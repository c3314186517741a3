// The page preview of the DC6 viewer: its own copy of the file from the
// local folder, a 640 x 480 client area centred on the desktop, the title
// naming the page, Page Up and Page Down turning pages within the file, the
// page drawn unscaled in the current palette, and one window per viewer.
#include "viewers/preview_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/dc6_viewer.h"

namespace kq {
namespace {

using test::Dc6Bytes;
using test::Picture;
using test::Solid;
using test::TestFrame;

const char* const Path = "data\\global\\ui\\panel.dc6";

class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest() {
        test::TestColors().background = test::TestBackground;
        UseLocalFiles = 1;
    }
    ~PreviewWindowTest() override {
        viewer_.reset();
        UseLocalFiles = 0;
    }

    // The file in the local folder, and a DC6 viewer on the same bytes.
    Dc6Viewer& Open(const std::vector<std::uint8_t>& bytes) {
        test::WriteFile(local_.path("data/global/ui/panel.dc6"), bytes);
        bytes_ = bytes;
        viewer_ = std::make_unique<Dc6Viewer>(&host, Path, bytes_.data(), static_cast<int>(bytes_.size()));
        viewer_->paletteChoice = &test::TestColors();
        return *viewer_;
    }
    PreviewWindow* Press() {
        viewer_->OnCommand(Dc6PreviewButtonId, 0);
        hw.Pump();
        return viewer_->previewWindow;
    }
    void Key(PreviewWindow* window, int key) {
        SendMessage(window->hwnd, WM_KEYDOWN, static_cast<WParam>(key), 0);
        hw.Pump();
    }
    Picture Client(PreviewWindow* window, int x, int y, int width, int height) {
        return test::CanvasPicture(window->hwnd, x, y, width, height);
    }

    test::TempDir local_;
    test::ScopedWorkingDirectory cwd_{local_.path()};
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::HostWindow host;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<Dc6Viewer> viewer_;
};

// Frames narrower than 256 make a page each.
std::vector<std::uint8_t> ThreePages() {
    return Dc6Bytes(1, 3, {TestFrame{{"ab", "cd"}, 0, 0}, Solid(3, 1, 'e'), Solid(1, 2, 'f')});
}

TEST_F(PreviewWindowTest, OpensCentredWithA640By480ClientAndTheFirstPage) {
    Open(ThreePages());
    PreviewWindow* window = Press();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(IsWindow(window->hwnd));
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_EQ(GetWindowText(window->hwnd), "Preview - Page 1 of 3");
    const Rect client = GetClientRect(window->hwnd);
    EXPECT_EQ(RectWidth(client), 640);
    EXPECT_EQ(RectHeight(client), 480);
    EXPECT_EQ(window->clientWidth, 640);
    EXPECT_EQ(window->clientHeight, 480);
    // Centred on the work area: the client's middle at the area's middle.
    const Rect outer = GetWindowRect(window->hwnd);
    const Rect area = GetWorkArea();
    EXPECT_EQ(outer.left, area.left + (RectWidth(area) >> 1) - 320);
    EXPECT_EQ(outer.top, area.top + (RectHeight(area) >> 1) - 240);
    // Unscaled at the corner, the rest in the background colour.
    EXPECT_EQ(Client(window, 0, 0, 3, 3), (Picture{"ab-", "cd-", "---"}));
    EXPECT_EQ(Client(window, 637, 477, 3, 3), (Picture{"---", "---", "---"}));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

// A page larger than 640 x 480 is seen whole once the window is made
// larger: the window has a sizing border and paints its whole client.
TEST_F(PreviewWindowTest, TheWindowCanBeMadeLargerAndPaintsItsWholeClient) {
    Open(ThreePages());
    PreviewWindow* window = Press();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetWindowStyle(window->hwnd) & WS_THICKFRAME);
    const Rect outer = GetWindowRect(window->hwnd);
    InputPlaceWindow(window->hwnd, outer.left, outer.top, RectWidth(outer) + 160, RectHeight(outer) + 120);
    hw.Pump();
    const Rect client = GetClientRect(window->hwnd);
    EXPECT_EQ(RectWidth(client), 800);
    EXPECT_EQ(RectHeight(client), 600);
    InvalidateRect(window->hwnd, nullptr, false);
    hw.Pump();
    EXPECT_EQ(Client(window, 0, 0, 2, 2), (Picture{"ab", "cd"}));
    EXPECT_EQ(Client(window, 797, 597, 3, 3), (Picture{"---", "---", "---"}));
}

TEST_F(PreviewWindowTest, PageKeysTurnPagesWithinTheFileAndRetitle) {
    Open(ThreePages());
    PreviewWindow* window = Press();
    ASSERT_NE(window, nullptr);
    Key(window, VK_PRIOR);
    EXPECT_EQ(window->page, 0);
    Key(window, VK_NEXT);
    EXPECT_EQ(GetWindowText(window->hwnd), "Preview - Page 2 of 3");
    EXPECT_EQ(Client(window, 0, 0, 4, 2), (Picture{"eee-", "----"}));
    Key(window, VK_NEXT);
    EXPECT_EQ(Client(window, 0, 0, 2, 3), (Picture{"f-", "f-", "--"}));
    // The last page: nothing changes and nothing is asked to repaint.
    SendMessage(window->hwnd, WM_KEYDOWN, VK_NEXT, 0);
    Rect update;
    EXPECT_FALSE(GetUpdateRect(window->hwnd, &update));
    EXPECT_EQ(window->page, 2);
    EXPECT_EQ(GetWindowText(window->hwnd), "Preview - Page 3 of 3");
    Key(window, VK_PRIOR);
    EXPECT_EQ(GetWindowText(window->hwnd), "Preview - Page 2 of 3");
}

TEST_F(PreviewWindowTest, AOnePageFileStaysOnPageOneAndThePaletteChangeShowsAtTheNextPaint) {
    Open(Dc6Bytes(1, 1, {Solid(2, 1, 'c')}));
    PreviewWindow* window = Press();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowText(window->hwnd), "Preview - Page 1 of 1");
    Key(window, VK_NEXT);
    Key(window, VK_PRIOR);
    EXPECT_EQ(window->page, 0);

    std::vector<std::uint8_t> grey(1024);
    for (int i = 0; i < 256; ++i) grey[4 * i] = grey[4 * i + 1] = grey[4 * i + 2] = static_cast<std::uint8_t>(i);
    test::TestColors().palette = std::make_unique<Palette>(grey, 256);
    InvalidateRect(window->hwnd, nullptr, false);
    hw.Pump();
    EXPECT_EQ(hw.Pixel(window->hwnd, 0, 0), 0x030303u);
}

TEST_F(PreviewWindowTest, PressingAgainReplacesTheWindowAndTheViewerDeletesItsWindow) {
    Open(ThreePages());
    PreviewWindow* first = Press();
    ASSERT_NE(first, nullptr);
    Key(first, VK_NEXT);
    const Hwnd firstWindow = first->hwnd;
    PreviewWindow* second = Press();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(second->page, 0);
    EXPECT_EQ(GetWindowText(second->hwnd), "Preview - Page 1 of 3");

    // The close box destroys the window; the object stays with the viewer.
    InputClose(second->hwnd);
    hw.Pump();
    EXPECT_EQ(viewer_->previewWindow, second);
    EXPECT_EQ(second->hwnd, 0u);
    const Hwnd third = Press()->hwnd;
    viewer_.reset();
    EXPECT_FALSE(IsWindow(third));
}

}  // namespace
}  // namespace kq
