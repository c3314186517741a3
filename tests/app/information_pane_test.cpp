// The DC6 and DCC viewers' information panes as the main window draws them:
// every block's lines start at one x, at the template's size and after the
// window grew, where each pane takes its lines along.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dcc_builder.h"
#include "viewers/view_state.h"

namespace kq {
namespace {

const std::string GhostSprite = "data\\global\\monsters\\ghost.dcc";

class InformationPaneTest : public test::MainWindowTest {
protected:
    std::vector<test::StormEntry> MoreDataFiles() const override {
        return {{GhostSprite, test::BuildDcc({{test::DccPicture{{"aab", "bba"}, -1, 0, {}}}})}};
    }

    // The lines drawn into the pane with that id: their left x and the rows.
    struct Line {
        std::string text;
        int x, y;
        std::vector<int> columns;
    };
    std::vector<Line> LinesIn(int paneId) {
        InvalidateRect(main, nullptr, true);
        UpdateWindow(main);
        const Rect pane = GetWindowRect(Control(paneId));
        std::vector<Line> lines;
        for (const DrawnText& t : DrawnTexts(main))
            if (t.x >= pane.left && t.x <= pane.right && t.y >= pane.top && t.y <= pane.bottom)
                lines.push_back({t.text, t.x, t.y, t.columns});
        return lines;
    }
    // The x the lines between `from` and `to` start at.
    static std::set<int> Starts(const std::vector<Line>& lines, int from, int to) {
        std::set<int> starts;
        for (const Line& l : lines)
            if (l.x >= from && l.x < to) starts.insert(l.x);
        return starts;
    }
    void Grow(int dw, int dh) {
        const Rect r = GetWindowRect(main);
        InputPlaceWindow(main, r.left, r.top, RectWidth(r) + dw, RectHeight(r) + dh);
        Pump();
    }
};

TEST_F(InformationPaneTest, TheDc6PanesLinesStartInOneColumnEachAtTwoSizes) {
    ASSERT_EQ(SelectedFile(), test::HeroSprite);
    for (const int grown : {0, 1}) {
        SCOPED_TRACE(grown ? "grown" : "template size");
        const Rect header = GetWindowRect(Control(InformationFrameId));
        const Rect frame = GetWindowRect(Control(1087));
        const std::vector<Line> headerLines = LinesIn(InformationFrameId);
        const std::vector<Line> frameLines = LinesIn(1087);
        ASSERT_GE(headerLines.size(), 6u);  // Version .. nBlocks
        ASSERT_GE(frameLines.size(), 9u);   // Direction in file .. len (ignored)
        EXPECT_EQ(Starts(headerLines, header.left, header.right + 1).size(), 1u);
        EXPECT_EQ(Starts(frameLines, frame.left, frame.right + 1).size(), 1u);
        // The labels keep their distance to their pane's corner.
        // (The viewer writes at x 20 of the template's layout, whose pane starts at 7 units.)
        EXPECT_EQ(headerLines[0].x - header.left, 20 - DialogUnitsToPixelsX(7));
        for (const Line& l : headerLines) {
            if (l.text.starts_with("Flags:")) {
                EXPECT_EQ(l.columns.size(), 2u);
            }
        }
        if (!grown) Grow(180, 120);
    }
}

TEST_F(InformationPaneTest, TheDccPanesLinesStartInOneColumnEachAtTwoSizes) {
    Command(CmdSourceFirst + DataSlot);
    SelectFile(GhostSprite);
    ASSERT_NE(window->viewer, nullptr);
    for (const int grown : {0, 1}) {
        SCOPED_TRACE(grown ? "grown" : "template size");
        const Rect header = GetWindowRect(Control(InformationFrameId));
        const Rect direction = GetWindowRect(Control(1087));
        const Rect frame = GetWindowRect(Control(1086));
        const std::vector<Line> headerLines = LinesIn(InformationFrameId);
        const std::vector<Line> directionLines = LinesIn(1087);
        const std::vector<Line> frameLines = LinesIn(1086);
        ASSERT_GE(headerLines.size(), 6u);      // file_signature .. coded_size
        ASSERT_GE(directionLines.size(), 14u);  // Direction number in file .. data
        ASSERT_GE(frameLines.size(), 4u);
        EXPECT_EQ(Starts(headerLines, header.left, header.right + 1).size(), 1u);
        EXPECT_EQ(Starts(directionLines, direction.left, direction.right + 1).size(), 1u);
        // The frame block has two label columns: 330 and, right of it, 450 / 480.
        const int split = frame.left + 400 - DialogUnitsToPixelsX(215);
        EXPECT_EQ(Starts(frameLines, frame.left, split).size(), 1u);
        if (!grown) Grow(180, 120);
    }
}

}  // namespace
}  // namespace kq
