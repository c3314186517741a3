// "Find File..." on the real main window: the names of every source at
// once, each with its source, and the chosen file opened from its source.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/find_file_dialog.h"
#include "platform/ascii_case.h"
#include "tests/app/main_window_fixture.h"

namespace kq {
namespace {

using test::MainWindowTest;

class FindFileTest : public MainWindowTest {
protected:
    // Runs Find File: types the pattern, presses Enter to search, keeps the
    // results and then acts with `then` (e.g. Enter again to open).
    std::vector<std::string> Find(const std::string& pattern, const std::function<void(Hwnd)>& then) {
        std::vector<std::string> results;
        hw.Backend().WhenIdle([&] {
            const Hwnd dialog = FindDialogByTemplate(FindFileTemplate);
            ASSERT_NE(dialog, 0u);
            hw.Type(dialog, FindPatternEditId, pattern);
            hw.Click(dialog, IDOK);
            hw.Backend().WhenIdle([&, dialog] {
                const Hwnd list = GetDlgItem(dialog, FindResultsId);
                for (int i = 0; i < ListGetCount(list); ++i) results.push_back(ListGetText(list, i).value_or(""));
                count = GetWindowText(GetDlgItem(dialog, FindCountId));
                then(dialog);
            });
        });
        Command(CmdFindFile);
        return results;
    }
    std::string count;
};

TEST_F(FindFileTest, NamesOfEverySourceAreFoundWithTheirSourceAndEnterOpensTheFirst) {
    test::WriteFile(localFolder_.path("data/global/monsters/Walker.txt"), std::string_view("Name\tId\r\nx\t1\r\n"));
    const auto results = Find("monsters\\WALK", [&](Hwnd dialog) { hw.Click(dialog, IDOK); });
    EXPECT_EQ(results, (std::vector<std::string>{test::WalkerSprite + "\td2char.mpq",
                                                 "data\\global\\monsters\\Walker.txt\tmod folder"}));
    EXPECT_EQ(count, "2 files found");
    // Enter on the results opens the first, from d2char.mpq.
    EXPECT_EQ(SelectedFile(), test::WalkerSprite);
    EXPECT_NE(window->viewer, nullptr);
}

TEST_F(FindFileTest, AWildcardMatchesWholeNamesAndNothingFoundSaysSo) {
    const auto dc6 = Find("*.DC6", [&](Hwnd dialog) { hw.Click(dialog, IDCANCEL); });
    EXPECT_EQ(dc6.size(), 3u);  // hero, walker and the panel that d2char.mpq holds
    for (const std::string& line : dc6) EXPECT_TRUE(EqualNoCase(line.substr(line.find('\t') - 4, 5), ".dc6\t")) << line;
    const auto none = Find("no-such-file", [&](Hwnd dialog) { hw.Click(dialog, IDCANCEL); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(count, "No file name matches no-such-file");
}

}  // namespace
}  // namespace kq
