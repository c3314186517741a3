/*
 * Checks the FLTK layer's translations to and from Windows conventions: keys, typed text, mouse
 * state, dialog filters and paths, list tab stops and dropped files. Each test hands literal input
 * to one conversion function and compares the whole result, so no window is opened and the tests
 * share no state. The expected values are the contract: a change in a conversion has to be matched
 * by its row here.
 */
#include "platform/fltk/fltk_input_mapping.h"

#include <gtest/gtest.h>

#include "platform/fltk/fltk_browser.h"
#include "platform/fltk/fltk_common_dialogs.h"

#include <FL/Enumerations.H>

namespace kq {
namespace {

TEST(FltkKeys, MapToTheVirtualKeysOfTheirMessages) {
    struct Case {
        int key;
        int state;
        int virtualKey;
    };
    const Case cases[] = {
        {'a', 0, 'A'},
        {'z', FL_SHIFT, 'Z'},
        {'0', 0, '0'},
        {'9', 0, '9'},
        {' ', 0, VK_SPACE},
        {FL_F + 1, 0, VK_F1},
        {FL_F + 12, 0, 0x7B},
        {FL_Home, FL_CTRL, VK_HOME},
        {FL_Page_Up, 0, VK_PRIOR},
        {FL_Page_Down, 0, VK_NEXT},
        {FL_Left, 0, VK_LEFT},
        {FL_Down, 0, VK_DOWN},
        {FL_KP + '5', 0, VK_CLEAR},
        {FL_KP + '5', FL_NUM_LOCK, VK_CLEAR},
        {0xff0b, 0, VK_CLEAR},  // the Clear key itself
        {FL_KP + '7', 0, VK_HOME},
        {FL_KP + '7', FL_NUM_LOCK, 0x67},
        {FL_KP + '+', 0, VK_ADD},
        {FL_KP + '-', FL_NUM_LOCK, VK_SUBTRACT},
        {FL_KP_Enter, 0, VK_RETURN},
        {FL_Enter, 0, VK_RETURN},
        {FL_Escape, 0, VK_ESCAPE},
        {FL_Control_L, 0, VK_CONTROL},
        {FL_Control_R, 0, VK_CONTROL},
        {FL_Shift_L, 0, VK_SHIFT},
        {FL_BackSpace, 0, VK_BACK},
        {FL_Delete, 0, VK_DELETE},
        {'-', 0, 0xBD},
        {FL_Button + 1, 0, 0},
    };
    // All rows fail at this same line, so the key is printed in hex to tell which one did.
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFor(c.key, c.state), c.virtualKey) << std::hex << c.key;
}

TEST(FltkKeys, TypedCharactersAreCodePointsAndDeleteTypesNothing) {
    EXPECT_EQ(TypedCharacter("a"), 'a');
    EXPECT_EQ(TypedCharacter("\r"), 0x0D);
    // The two UTF-8 bytes join to one code point: 0x03 shifted left by 6, plus 0x29, is 0xE9.
    EXPECT_EQ(TypedCharacter("\xC3\xA9"), 0xE9);  // é
    EXPECT_EQ(TypedCharacter(""), 0);
    EXPECT_EQ(TypedCharacter("\x7F"), 0);
}

TEST(FltkMouse, ButtonsOfTheirOwnMessagesCountAsHeldOrReleased) {
    EXPECT_EQ(MouseKeysFor(WM_LBUTTONDOWN, 0), MK_LBUTTON);
    // The state still has the button down while its own release is handled, so the message has to
    // override it.
    EXPECT_EQ(MouseKeysFor(WM_LBUTTONUP, FL_BUTTON1), 0u);
    EXPECT_EQ(MouseKeysFor(WM_RBUTTONDOWN, FL_SHIFT), MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(MouseKeysFor(WM_MOUSEMOVE, FL_BUTTON1 | FL_BUTTON3 | FL_CTRL), MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(MouseKeysFor(WM_MOUSEMOVE, FL_BUTTON2), 0u);
}

TEST(FltkFileDialogs, FiltersBecomeFltkPatternLines) {
    EXPECT_EQ(FltkFilterText({{"MPQ files (*.mpq)", "*.mpq"}, {"All files (*.*)", "*.*"}}),
              "MPQ files\t*.mpq\nAll files\t*");  // FLTK adds "(*.mpq)" itself
    // Several patterns become one braced list, with the semicolon and the space after it turned
    // into a comma.
    EXPECT_EQ(FltkFilterText({{"Pictures", "*.gif; *.pcx"}}), "Pictures\t{*.gif,*.pcx}");
    EXPECT_EQ(FltkFilterText({}), "");
    EXPECT_EQ(LocalDialogPath(".\\data\\global"), "./data/global");
}

// Stops are positions and columns are widths, so each width is a difference: 40 gives 60 pixels,
// 60 - 40 gives 30, 100 - 60 gives 60.
TEST(FltkLists, TabStopsBecomeColumnWidths) {
    // 1.5 pixels a dialog unit.
    EXPECT_EQ(TabStopColumns({40, 60, 100}), (std::vector<int>{60, 30, 60}));
    // A single stop repeats across the list, so each 20 units give another column of 30 pixels.
    std::vector<int> every = TabStopColumns({20});
    ASSERT_GT(every.size(), 8u);
    EXPECT_EQ(every.front(), 30);
    EXPECT_EQ(every.back(), 30);
    EXPECT_EQ(TabStopColumns({}).front(), 48);  // every 32 units
}

}  // namespace
TEST(FltkDrops, LinesOfPathsOrFileUrisBecomePaths) {
    // Blank lines, other schemes and files on another host are dropped; an empty host and
    // localhost both mean this machine.
    EXPECT_EQ(DroppedPaths("file:///home/me/My%20Mods/patch.mpq\r\n/tmp/a.dc6\n\nhttp://x/y.mpq\nfile://elsewhere/z.mpq\n"
                           "file://localhost/b%2fc.mpq"),
              (std::vector<std::string>{"/home/me/My Mods/patch.mpq", "/tmp/a.dc6", "/b/c.mpq"}));
    EXPECT_TRUE(DroppedPaths("").empty());
    // An escape without two hex digits stays in the path as written.
    EXPECT_EQ(DroppedPaths("file:///bad%zzname"), std::vector<std::string>{"/bad%zzname"});
}

}  // namespace kq
