// "File > Import Frames..." in the real main window: a sprite sheet chosen in
// the open dialog is shown in the viewer as the selected file, "Save to Local
// File" writes it at that file's game path, and with "Reload on change" an
// edit of the sheet shows at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/png_exporters.h"
#include "sprites/dc6_file.h"
#include "tests/app/main_window_fixture.h"

namespace kq::test {
namespace {

class ImportFramesTest : public MainWindowTest {
protected:
    // A sheet of `frames` cells of 4 x 3 in act 1's colours; frame f is
    // index 10 + f with a transparent corner.
    void WriteSheet(int frames) {
        std::array<std::uint8_t, 768> rgb{};
        const auto pal = ActOnePalDat();
        for (int i = 0; i < 256; ++i) {
            rgb[static_cast<std::size_t>(3 * i)] = pal[static_cast<std::size_t>(3 * i + 2)];
            rgb[static_cast<std::size_t>(3 * i + 1)] = pal[static_cast<std::size_t>(3 * i + 1)];
            rgb[static_cast<std::size_t>(3 * i + 2)] = pal[static_cast<std::size_t>(3 * i)];
        }
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(4 * frames * 3), 0);
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    if (x + y > 0) pixels[static_cast<std::size_t>(y * 4 * frames + f * 4 + x)] = static_cast<std::uint8_t>(10 + f);
        WriteFile(sheets_.path("sheet.png"), EncodeIndexedPng(4 * frames, 3, pixels, rgb, 0));
        std::string json = R"({"image": "sheet.png", "cell": {"width": 4, "height": 3}, "anchor": {"x": 1, "y": 2}, "frames": [)";
        for (int f = 0; f < frames; ++f)
            json += std::string(f ? "," : "") + R"({"direction": 0, "frame": )" + std::to_string(f) +
                    R"(, "cell": {"x": )" + std::to_string(4 * f) + R"(, "y": 0}, "box": {"x": 0, "y": 0, "width": 4, "height": 3}})";
        WriteFile(sheets_.path("sheet.json"), json + "]}");
    }

    void ImportSheet() {
        hw.Backend().QueueOpenFileAnswer(sheets_.path("sheet.json"));
        Command(CmdImportFrames);
    }

    TempDir sheets_;
};

TEST_F(ImportFramesTest, ASheetChosenInTheMenuIsShownAsTheSelectedFile) {
    SelectFile(HeroSprite);
    WriteSheet(2);
    ImportSheet();
    EXPECT_TRUE(hw.Boxes().Shown().empty()) << (ShownTexts().empty() ? "" : ShownTexts()[0]);
    ASSERT_EQ(hw.Backend().OpenFileRequests().size(), 1u);
    EXPECT_EQ(hw.Backend().OpenFileRequests()[0].title, "Import Frames");
    EXPECT_EQ(ListEntries(DirectionListId).size(), 1u);
    EXPECT_EQ(ListEntries(FrameListId).size(), 2u);
    EXPECT_EQ(Text(FileSourceLabelId), "imported from sheet.json");
    // The file list still names the file it stands in for.
    EXPECT_EQ(SelectedFile(), HeroSprite);
}

TEST_F(ImportFramesTest, SaveToLocalFileWritesTheImportAtTheGamePath) {
    SelectFile(HeroSprite);
    WriteSheet(2);
    ImportSheet();
    Command(CmdSaveToLocal);
    const std::string saved = "data/global/chars/hero.dc6";
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(saved);
    Dc6File dc6(std::span<const std::uint8_t>(bytes), "hero.dc6");
    ASSERT_EQ(dc6.GetDirectionCount(), 1);
    ASSERT_EQ(dc6.GetFramesPerDirection(), 2);
    for (int f = 0; f < 2; ++f) {
        const Dc6FrameHeader h = dc6.GetFrameHeader(f);
        EXPECT_EQ(h.width, 4);
        EXPECT_EQ(h.height, 3);
        // The anchor (1, 2) is the origin: Left -1, Top the row below the bottom.
        EXPECT_EQ(h.left, -1);
        EXPECT_EQ(h.top, 1);
    }
}

TEST_F(ImportFramesTest, AnEditedSheetIsImportedAgainWhileReloadOnChangeIsOn) {
    ASSERT_TRUE(MenuChecked(CmdReloadOnChange));
    SelectFile(HeroSprite);
    WriteSheet(2);
    ImportSheet();
    ASSERT_EQ(ListEntries(FrameListId).size(), 2u);
    WriteSheet(3);
    Advance(ImportWatchPeriodMs * 2);
    EXPECT_EQ(ListEntries(FrameListId).size(), 3u);

    // Off: edits are left alone.
    Command(CmdReloadOnChange);
    EXPECT_FALSE(MenuChecked(CmdReloadOnChange));
    WriteSheet(4);
    Advance(ImportWatchPeriodMs * 2);
    EXPECT_EQ(ListEntries(FrameListId).size(), 3u);
}

TEST_F(ImportFramesTest, ABrokenSourceIsReportedAndLeavesTheShownFile) {
    SelectFile(HeroSprite);
    WriteFile(sheets_.path("sheet.json"), "{ not json");
    ImportSheet();
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
    EXPECT_NE(hw.Boxes().Shown()[0].text.find("sheet.json"), std::string::npos);
    EXPECT_EQ(ListEntries(DirectionListId).size(), static_cast<std::size_t>(HeroDirections));
}

}  // namespace
}  // namespace kq::test
