// The viewers of tables, string tables, text, pal.dat colours and sounds in
// the stand-in main window: what they draw, their clicks and buttons, and
// the table saved as edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/keyed_strings.h"
#include "platform/headless/headless_windows.h"
#include "platform/headless/recording_message_box.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/colours_viewer.h"
#include "viewers/file_formats.h"
#include "viewers/sound_viewer.h"
#include "viewers/string_table_viewer.h"
#include "viewers/table_viewer.h"
#include "viewers/text_viewer.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::HostPreview;
using test::HostWindow;

Bytes AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// Each test opens one or more documents through Open, drives the viewer by clicks and commands,
// then checks both the viewer's own fields and the texts or pixels recorded for the host window.
class DocumentViewerTest : public ::testing::Test {
protected:
    // Picks the viewer by the file name through FormatOfName, as a V must come out of it, then
    // fills the direction list and repaints, so a test can read what was drawn straight after the
    // call.
    template <class V>
    V& Open(const std::string& path, const Bytes& bytes) {
        // The viewer is handed a raw pointer into this copy, so the fixture holds the bytes in a
        // member rather than relying on the caller's vector, which is often a temporary.
        bytes_ = std::make_unique<Bytes>(bytes);
        const FileFormat* format = FormatOfName(path);
        EXPECT_NE(format, nullptr) << path;
        if (format) viewer_.reset(format->makeViewer(&host, path, bytes_->data(), static_cast<int>(bytes_->size()), ViewerContext{}));
        V* typed = dynamic_cast<V*>(viewer_.get());
        EXPECT_NE(typed, nullptr) << path;
        host.viewer = viewer_.get();
        viewer_->FillDirectionList();
        host.Repaint();
        return *typed;
    }
    // Sends the command straight to the viewer, with the control id and BN_CLICKED packed in
    // wParam and no control handle in lParam.
    void Click(int id) { viewer_->OnCommand(MakeWParam(static_cast<unsigned>(id), BN_CLICKED), 0); }
    // The texts drawn inside the preview, in the order drawn.
    std::vector<std::string> PreviewTexts() {
        // A text counts by its starting point alone, edges included, so one that begins inside the
        // preview is kept wherever it ends.
        std::vector<std::string> out;
        for (const DrawnText& t : hw.Texts(host.hwnd))
            if (t.x >= HostPreview.left && t.x <= HostPreview.right && t.y >= HostPreview.top && t.y <= HostPreview.bottom)
                out.push_back(t.text);
        return out;
    }
    // Searches the whole host window, not only the preview, and wants the full text to be equal.
    bool Drew(const std::string& text) {
        const auto& texts = hw.Texts(host.hwnd);
        return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == text; });
    }
    void Repaint() { host.Repaint(); }

    // Members are destroyed in reverse order: the viewer goes first, then the bytes it was given,
    // then the host window, and the headless windows last. Keep this order when adding members.
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    ScopedRecordingMessageBoxes boxes;
    HostWindow host;
    std::unique_ptr<Bytes> bytes_;
    std::unique_ptr<Viewer> viewer_;
};

// Rows are numbered by file line with the header as 0, so Blood Moor is 1 and Cold Plains is 4.
// The empty Level cells serve the sorting test.
const char* const Levels =
    "Name\tId\tLevel\r\n"
    "Blood Moor\t2\t5\r\n"
    "Expansion\t\t\r\n"
    "Rogue Camp\t1\t\r\n"
    "Cold Plains\t3\t10\r\n";

TEST_F(DocumentViewerTest, ATableShowsItsHeaderAndRowsAndSortsByAClickedHeader) {
    TableViewer& table = Open<TableViewer>("data\\global\\excel\\levels.txt", AsBytes(Levels));
    EXPECT_EQ(table.GetDirectionCount(), 3);
    const auto shown = PreviewTexts();
    // Three columns by five lines, header included. It is an ASSERT because the lines below index
    // into the list.
    ASSERT_GE(shown.size(), 3u * 5);
    EXPECT_EQ(shown[0], "Name");  // column by column, the header first
    EXPECT_EQ(shown[1], "Blood Moor");
    EXPECT_EQ(shown[2], "Expansion");

    // The header row is the first line of the preview; the Level column
    // starts after the widths of Name and Id.
    const int headerY = HostPreview.top + 4;
    const int levelX = HostPreview.left + table.widths[0] + table.widths[1] + 3;
    EXPECT_TRUE(table.OnPreviewClick({levelX, headerY}));
    // The order holds file row numbers. Numbers compare by value, since as text "10" would come
    // before "5".
    EXPECT_EQ(table.order, (std::vector<std::size_t>{1, 4, 2, 3}));  // 5, 10, then "", "" as text
    table.OnPreviewClick({levelX, headerY});
    // The second click turns the order round, but the two empty cells stay as 2, 3, so this is not
    // the first list read backwards.
    EXPECT_EQ(table.order, (std::vector<std::size_t>{2, 3, 4, 1}));
    Repaint();
    EXPECT_TRUE(Drew("Level v"));

    // A click on a cell of the second line chooses the row shown there.
    EXPECT_TRUE(table.OnPreviewClick({HostPreview.left + 3, headerY + 2 * DocumentLineHeight}));
    // The second line under the header shows order[1], which is file row 3. The choice is kept as
    // a file row, not as a screen position.
    EXPECT_EQ(table.chosenRow, 3u);
    EXPECT_EQ(GetWindowText(host.Control(TableCellEditId)), "Rogue Camp");
}

TEST_F(DocumentViewerTest, AnEditedCellIsSavedWithEveryOtherByteKept) {
    TableViewer& table = Open<TableViewer>("data\\global\\excel\\levels.txt", AsBytes(Levels));
    EXPECT_EQ(*table.EditedBytes(), AsBytes(Levels));  // unchanged: byte-identical
    table.Choose(4, 2);
    SetWindowText(host.Control(TableCellEditId), "12");
    Click(TableSetButtonId);
    // The five characters replaced are the tab, the two digits and the line ending, which occur
    // together only in the Cold Plains row.
    const std::string expected = std::string(Levels).replace(std::string(Levels).find("\t10\r\n"), 5, "\t12\r\n");
    EXPECT_EQ(*table.EditedBytes(), AsBytes(expected));

    Click(FindInFileCommand);  // Ctrl+F
    EXPECT_EQ(GetFocus(), host.Control(TableFindEditId));
    // The choice is still the last cell, row 4 column 2, so finding Rogue Camp in row 3 needs the
    // search to wrap round, and to ignore case.
    SetWindowText(host.Control(TableFindEditId), "camp");
    Click(TableFindButtonId);
    EXPECT_EQ(table.chosenRow, 3u);
    EXPECT_EQ(table.chosenColumn, 0u);
    SetWindowText(host.Control(TableFindEditId), "nowhere");
    Click(TableFindButtonId);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("is in no cell"), std::string::npos);

    Click(TableCopyRowButtonId);  // a copy of Rogue Camp after it
    Click(TableDeleteRowButtonId);
    EXPECT_EQ(*table.EditedBytes(), AsBytes(expected));
}

TEST_F(DocumentViewerTest, TextThatIsNoTableAndIniFilesShowTheirLines) {
    // One line for each kind of ending, and a last one with none. The \r\n pair must count as a
    // single break, or an empty line would appear.
    TextViewer& text = Open<TextViewer>("data\\global\\readme.txt", AsBytes("first line\nsecond\r\nthird\rlast"));
    EXPECT_EQ(text.lines, (std::vector<std::string>{"first line", "second", "third", "last"}));
    EXPECT_EQ(PreviewTexts(), text.lines);
    // A line wider than the preview is cut at its edge, not drawn over the window beside it.
    const std::string wide(600, 'W');
    Open<TextViewer>("wide.txt", AsBytes("short\n" + wide));
    const auto drawn = PreviewTexts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "short");
    EXPECT_GT(drawn[1].size(), 5u);
    EXPECT_LT(drawn[1].size(), wide.size());
    // rfind from position 0 is a prefix test: what was drawn is the beginning of the wide line.
    EXPECT_EQ(wide.rfind(drawn[1], 0), 0u);
    Open<TextViewer>("run.ini", AsBytes("[Tools]\r\nx=1\r\n"));
    EXPECT_EQ(PreviewTexts(), (std::vector<std::string>{"[Tools]", "x=1"}));
    EXPECT_EQ(FormatOfName("a.xyz"), nullptr);
}

TEST_F(DocumentViewerTest, AStringTableListsItsStringsWithCodesShownAndFinds) {
    // The literal is split after \xFF because c and 1 are hex digits and would otherwise be read
    // as part of the escape.
    const std::vector<KeyedString> strings = {{"Hello", "\xFF" "c1Red\ntwo"}, {"Bye", "see you"}, {"x", "Hello again"}};
    auto table = BuildStringTable("t.tbl", strings);
    ASSERT_TRUE(table);
    StringTableViewer& viewer = Open<StringTableViewer>("data\\local\\lng\\eng\\t.tbl", *table);
    EXPECT_EQ(PreviewTexts(), (std::vector<std::string>{"0   Hello   \\c1Red\\ntwo", "1   Bye   see you",
                                                          "2   x   Hello again"}));
    SetWindowText(host.Control(StringFindEditId), "hello");
    Click(StringFindButtonId);
    // Entry 0 matches by its key and entry 2 by its text, yet the first search lands on 2, so it
    // starts past entry 0. The next one wraps round to it.
    EXPECT_EQ(viewer.found, 2u);
    Click(StringFindButtonId);
    EXPECT_EQ(viewer.found, 0u);

    Bytes damaged = *table;
    damaged.resize(30);
    Open<StringTableViewer>("bad.tbl", damaged);
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_NE(boxes->Shown().back().text.find("bad.tbl is damaged"), std::string::npos) << boxes->Shown().back().text;
}

TEST_F(DocumentViewerTest, APalDatShowsEachColourInItsSquare) {
    Bytes pal;
    for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {static_cast<std::uint8_t>(255 - i), 7, static_cast<std::uint8_t>(i)});
    ColoursViewer& viewer = Open<ColoursViewer>("data\\global\\palette\\act2\\pal.dat", pal);
    EXPECT_EQ(viewer.held, 256);
    const WindowRecord* record = FindWindowRecord(host.hwnd);
    // The grid is 16 by 16 squares, set 28 pixels in from the left and 16 down from the top of the
    // preview.
    const int cell = std::min((RectWidth(HostPreview) - 28) / 16, (RectHeight(HostPreview) - 16) / 16);
    for (int i : {0, 17, 130, 255}) {
        const int x = HostPreview.left + 28 + (i % 16) * cell + 3, y = HostPreview.top + 16 + (i / 16) * cell + 3;
        // The first byte of an entry ends in the lowest byte of the pixel and the third in bits 16
        // to 23. Colour 17 is stored as 238, 7, 17 and read back as 0x1107EE.
        EXPECT_EQ(record->canvas.Pixel(x, y), static_cast<std::uint32_t>(i) << 16 | 7u << 8 | (255u - i)) << i;
    }
    EXPECT_TRUE(Drew("128"));  // the row label of 130
    EXPECT_TRUE(Drew("15"));
}

TEST_F(DocumentViewerTest, ASoundShowsItsFormatAndPlaysAndStops) {
    // SDL's dummy driver lets playback run on a machine with no sound device. It is set before the
    // viewer opens.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Bytes wav = AsBytes("RIFF");
    // Appends the low n bytes of v, lowest first, as WAV fields need: le(22050, 4) gives 22 56 00
    // 00 in hex.
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
    // chunk's header, then the samples.
    le(36 + 44100, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // PCM, one channel, 22050 samples a second, 44100 bytes a second, 2 bytes a sample, 16 bits.
    // With 44100 bytes of data that makes the 1.000 s checked below.
    le(16, 4), le(1, 2), le(1, 2), le(22050, 4), le(44100, 4), le(2, 2), le(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    le(44100, 4);
    for (int i = 0; i < 22050; ++i) le(static_cast<std::uint32_t>((i % 100) * 300), 2);
    SoundViewer& viewer = Open<SoundViewer>("data\\global\\sfx\\t.wav", wav);
    EXPECT_TRUE(Drew("Format:\tPCM"));
    EXPECT_TRUE(Drew("Length:\t1.000 s"));
    ASSERT_NE(host.Control(SoundPlayButtonId), 0u);
    Click(SoundPlayButtonId);
    EXPECT_TRUE(viewer.player.Playing());
    Click(SoundStopButtonId);
    EXPECT_FALSE(viewer.player.Playing());
    EXPECT_TRUE(boxes->Shown().empty());

    // RIFF is right but the form type is AVI, so the second half of the check has to refuse it.
    Open<SoundViewer>("bad.wav", AsBytes("RIFF0000AVI "));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "bad.wav is not a WAV file: it does not begin with RIFF and WAVE.");
    EXPECT_EQ(host.Control(SoundPlayButtonId), 0u);
}

}  // namespace
}  // namespace kq
