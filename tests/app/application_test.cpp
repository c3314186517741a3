// The application object and its message loop, and the shared resources
// that start-up loads from the game data.
#include "app/application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "app/entry.h"
#include "app/game_data.h"
#include "app/shared_resources.h"
#include "platform/headless/headless_windows.h"
#include "sprites/frame_drawing.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/window.h"
#include "ui/window_allocation.h"

namespace kq {
namespace {

using test::Bytes;
using test::MpqBuilder;

// --- the loop ------------------------------------------------------------------

// Knows when it is deleted.
class WatchedWindow final : public Window {
public:
    // The flag is held by reference, so it must outlive the window: the destructor writes to it.
    WatchedWindow(bool& deleted, bool selfDeleting) : Window(nullptr, "watched", selfDeleting), deleted_(deleted) {}
    ~WatchedWindow() override { deleted_ = true; }

private:
    bool& deleted_;
};

// Fixture for tests that run an application's loop on the headless window system. The system is a
// fixture member, so it is there before a test body builds its application and goes after that
// application is destroyed.
class LoopTest : public ::testing::Test {
protected:
    // Runs the loop with the given idle actions, each in turn when the loop
    // would block; the last one closes the main window.
    int RunWith(MainApplication& app, std::vector<std::function<void()>> actions) {
        for (auto& action : actions) hw.Backend().WhenIdle(std::move(action));
        // The main window is looked up when the action runs, not when it is queued, because Run
        // has not been entered yet at this point.
        hw.Backend().WhenIdle([] { InputClose(MainWindowObject->hwnd); });
        return app.Run();
    }

    HeadlessWindows hw;
};

TEST_F(LoopTest, TheMainWindowOpensAndClosingItEndsTheLoopWithZero) {
    MainApplication app;
    EXPECT_EQ(ApplicationObject, &app);
    EXPECT_STREQ(ApplicationName, "Korvane Quillet");
    Hwnd main = 0;
    // Starting at -1 keeps "the action did not run" apart from a real count of zero.
    int waits = -1, unlimited = -1;
    const int code = RunWith(app, {[&] {
                                 main = MainWindowObject->hwnd;
                                 waits = hw.Backend().Waits();
                                 unlimited = hw.Backend().UnlimitedWaits();
                             }});
    EXPECT_EQ(code, 0);
    ASSERT_NE(main, 0u);
    // Nothing to do and no timer: the loop waited once, without a limit.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(unlimited, 1);
    // Closing destroyed the system's window, while the object that wrapped it is still there for
    // the next check.
    EXPECT_FALSE(IsWindow(main));
    EXPECT_NE(MainWindowObject, nullptr);  // the application deletes it
}

TEST_F(LoopTest, TheBaseMainWindowIsAPlainTopLevelWindowWithTheApplicationName) {
    class PlainApplication final : public MainApplication {
    public:
        // The qualified call skips MainApplication's own main window and gets the plain one of the
        // base class.
        void CreateMainWindow() override { Application::CreateMainWindow(); }
    } app;
    RunWith(app, {[&] {
        const Hwnd main = MainWindowObject->hwnd;
        EXPECT_EQ(GetClassName(main), "VWindow");
        EXPECT_EQ(GetWindowText(main), "Korvane Quillet");
        EXPECT_EQ(GetParent(main), 0u);
        EXPECT_TRUE(IsWindowVisible(main));
    }});
}

TEST_F(LoopTest, RunAnswersTheQuitCode) {
    for (int code : {0, 7, -3}) {
        {
            // The inner block ends the application before the queue is emptied below, since its
            // destructor posts one more message.
            MainApplication app;
            hw.Backend().WhenIdle([code] { PostQuitMessage(code); });
            EXPECT_EQ(app.Run(), code);
        }
        // Deleting the main window posted its own quit message: not for the next run.
        Msg msg;
        // The body is empty because taking the messages off the queue is the whole work; a quit
        // message left there would end the next round's Run with the wrong code.
        while (PeekMessage(msg, true)) {
        }
    }
}

TEST_F(LoopTest, WithoutAMainWindowTheLoopEndsAtOnce) {
    class NoWindowApplication final : public MainApplication {
    public:
        // Creates nothing, so Run has no window to serve; the zero waits below show that it
        // returned without blocking.
        void CreateMainWindow() override {}
    } app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(hw.Backend().Waits(), 0);
}

TEST_F(LoopTest, TheLoopDeletesOnlyHeapObjectsThatOwnThemselves) {
    MainApplication app;
    bool heapDeleted = false, stackDeleted = false;
    WatchedWindow* heap = nullptr;
    // Both windows ask to delete themselves and differ just in where they live. The optional holds
    // its window inside the test's own stack frame, where a delete by the loop would be invalid;
    // it is declared after its flag, so the flag outlives it.
    std::optional<WatchedWindow> onStack;  // not made by NewWindowObject
    RunWith(app, {
                     [&] {
                         // DestroyWindow ends the system's window at once, but the object is
                         // deleted through a message the loop handles later. That is why the flag
                         // is still false here and is true by the second action, when the queue
                         // has been worked off.
                         heap = NewWindowObject<WatchedWindow>(heapDeleted, true);
                         ASSERT_NE(heap->Create(), 0u);
                         DestroyWindow(heap->hwnd);
                         EXPECT_FALSE(heapDeleted);  // not before the current message is done
                         onStack.emplace(stackDeleted, true);
                         ASSERT_NE(onStack->Create(), 0u);
                         DestroyWindow(onStack->hwnd);
                     },
                     [&] {
                         EXPECT_TRUE(heapDeleted);
                         EXPECT_FALSE(stackDeleted);
                         // An empty deletion request is ignored.
                         PostThreadMessage(DestroyObjectMessage, 0, 0);
                     },
                 });
    EXPECT_FALSE(stackDeleted);
    // Destroying the window by hand shows that its flag does work, so the false value checked just
    // before means the loop left the object alone.
    onStack.reset();
    EXPECT_TRUE(stackDeleted);
}

TEST_F(LoopTest, ThreadCommandsGoToTheApplication) {
    class CommandApplication final : public MainApplication {
    public:
        std::vector<std::pair<WParam, LParam>> commands;
        LResult OnThreadCommand(WParam w, LParam l) override {
            commands.emplace_back(w, l);
            return 0;
        }
    } app;
    // The command is posted to the thread and not to a window, so no window procedure gets it and
    // the loop itself has to hand it on.
    RunWith(app, {[] { PostThreadMessage(WM_COMMAND, 40051, 9); }});
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(app.commands.size(), 1u);
    EXPECT_EQ(app.commands[0].first, 40051u);
    EXPECT_EQ(app.commands[0].second, 9);
}

// A main window that takes F1 for itself, as the accelerators do.
class KeyWindow final : public Window {
public:
    KeyWindow() : Window(nullptr, "keys", false) {}
    std::vector<std::string> log;
    // Answering true takes the message away from normal dispatch; false lets it go on to the
    // window. F1 is thus logged once, as offered, while another key is logged a second time by
    // OnKeyDown.
    bool PreTranslateMessage(const Msg& msg) override {
        if (msg.message != WM_KEYDOWN) return false;
        log.push_back("offered " + std::to_string(msg.wParam));
        return msg.wParam == VK_F1;
    }
    void OnKeyDown(int key, unsigned, unsigned) override { log.push_back("OnKeyDown " + std::to_string(key)); }
    // Posts the quit message itself, so that the closing action of RunWith ends the loop for this
    // window too.
    void OnClose() override { PostQuitMessage(0); }
};

class KeyApplication final : public MainApplication {
public:
    // The window is built with self-deletion off, because the application deletes its main window.
    void CreateMainWindow() override { MainWindowObject = new KeyWindow; }
    void BeforePaint(const Rect& r) override { paints.push_back("BeforePaint " + std::to_string(r.right)); }
    void AfterPaint(const Rect& r) override { paints.push_back("AfterPaint " + std::to_string(r.right)); }
    std::vector<std::string> paints;
};

TEST_F(LoopTest, TheMainWindowSeesEveryMessageFirst) {
    KeyApplication app;
    std::vector<std::string> log;
    RunWith(app, {[&] {
                      InputKey(MainWindowObject->hwnd, VK_F1, true);
                      InputKey(MainWindowObject->hwnd, VK_ADD, true);
                  },
                  [&] { log = static_cast<KeyWindow*>(MainWindowObject)->log; }});
    // VK_F1 is 112 and VK_ADD is 107. Both are offered first, and just 107 reaches OnKeyDown.
    EXPECT_EQ(log, (std::vector<std::string>{"offered 112", "offered 107", "OnKeyDown 107"}));
}

TEST_F(LoopTest, EveryPaintIsAnnouncedToTheApplication) {
    KeyApplication app;
    RunWith(app, {[&] {
        // Drops the paints of the window's first showing, so that the log holds those of the
        // rectangle invalidated next, whose right edge is 49.
        app.paints.clear();
        MainWindowObject->InvalidateArea(Rect{0, 0, 49, 9}, false);
    }});
    EXPECT_EQ(app.paints, (std::vector<std::string>{"BeforePaint 49", "AfterPaint 49"}));
}

int PreviewFrames = 0;
bool RenderThreeFrames() {
    // The answer says whether a frame was drawn. Once three are counted it is false and the
    // counter stays put, so further calls do no harm to the expected 3.
    if (PreviewFrames == 3) return false;
    ++PreviewFrames;
    return true;
}

TEST_F(LoopTest, AnAnimatingPreviewRendersUntilItStopsThenTheLoopBlocks) {
    MainApplication app;
    PreviewFrames = 0;
    LevelPreviewRender = &RenderThreeFrames;
    int framesAtFirstWait = -1;
    RunWith(app, {[&] { framesAtFirstWait = PreviewFrames; }});
    // The hook is process-wide, so it is cleared before the checks; otherwise the loops of later
    // tests would call it too.
    LevelPreviewRender = nullptr;
    EXPECT_EQ(framesAtFirstWait, 3);
    // One wait for each idle action: the one above and the closing one that RunWith adds.
    EXPECT_EQ(hw.Backend().UnlimitedWaits(), 2);
}

TEST_F(LoopTest, ProcessMessageGivesAPumpTheLoopsRules) {
    MainApplication app;
    // Run is not called in this test, so the start-up it would do is asked for directly.
    app.InitInstance();
    bool deleted = false;
    auto* window = NewWindowObject<WatchedWindow>(deleted, true);
    window->Create();
    DestroyWindow(window->hwnd);
    // The pump passes each message to ProcessMessage, which must also carry out the deletion
    // request that DestroyWindow left in the queue.
    hw.Pump([&](const Msg& msg) { app.ProcessMessage(msg); });
    EXPECT_TRUE(deleted);
}

// --- start-up ------------------------------------------------------------------

// Act n's pal.dat: entry i is blue i, green 255 - i, red (i * n) mod 256.
Bytes ActPalDat(int act) {
    Bytes b;
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        b.push_back(static_cast<std::uint8_t>(255 - i));
        // The cast wraps the product: for act 5, entry 200 has red 1000 mod 256 = 232. The acts
        // differ in red alone, so a red value tells which act was loaded.
        b.push_back(static_cast<std::uint8_t>(i * act));
    }
    return b;
}
std::uint32_t ActColor(int act, int i) {
    // Red wraps as it does in ActPalDat. Act 1, entry 128 gives red 128, green 127, blue 128,
    // packed as 0x807F80.
    const std::uint32_t red = static_cast<std::uint8_t>(i * act), green = 255 - i, blue = i;
    return red << 16 | green << 8 | blue;
}

// A .pl2 holding maps 0..31 whole; map k sends index v to (v + k) mod 256.
Bytes Pl2(std::size_t size = 1024 + 32 * 256) {
    Bytes b(size, 0);
    // The first 1024 bytes stay zero and the maps start after them. Any size is accepted, so a
    // test can cut the last map short.
    for (std::size_t i = 1024; i < size; ++i) {
        const std::size_t map = (i - 1024) / 256, v = (i - 1024) % 256;
        b[i] = static_cast<std::uint8_t>(v + map);
    }
    return b;
}

// One 3 x 1 frame, coded by hand: three pixels 1, 128, 255, end of row.
Dc6File ThreePixelFrame() {
    Bytes file;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The seventh value is the offset of the frame: seven values of 4 bytes put it at byte 28,
    // right after this list.
    for (std::uint32_t v : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, 1u, 28u}) put(v);
    // The frame's own header: width 3 and height 1 come second and third, and the last value, 5,
    // is the number of code bytes that follow.
    for (std::uint32_t v : {0u, 3u, 1u, 0u, 0u, 0u, 0u, 5u}) put(v);
    // 0x03 announces three literal pixels, so the first 0x80 is the pixel 128; the second 0x80
    // stands where a code is expected and ends the row.
    for (std::uint8_t code : {0x03, 0x01, 0x80, 0xFF, 0x80}) file.push_back(code);
    return Dc6File(std::span<const std::uint8_t>(file), "three.dc6");
}

std::uint32_t Pixel32(const DibBitmap& bitmap, int x, int y) {
    std::uint32_t pixel;
    // Copied with memcpy because the bitmap is a byte buffer; x counts pixels of 4 bytes, y counts
    // rows of Stride() bytes.
    std::memcpy(&pixel, bitmap.Bits() + y * bitmap.Stride() + 4 * x, 4);
    return pixel;
}

class StartupTest : public ::testing::Test {
protected:
    // d2data.mpq with the palettes and tables asked for, a d2char.mpq with
    // one listed file.
    void MakeGame(bool withAct1, std::optional<Bytes> pl2) {
        MpqBuilder data(32);
        // Without act 1 the loop starts at 2, so the other four palettes are still there.
        for (int act = withAct1 ? 1 : 2; act <= 5; ++act)
            data.AddStored("data\\global\\palette\\act" + std::to_string(act) + "\\pal.dat", ActPalDat(act));
        if (pl2) data.AddStored("data\\global\\palette\\act1\\pal.pl2", *pl2);
        // Row 0 is the "None" row, so SelectRow(1) in the tests below lands on the town.
        const std::string presets = "Name\tdef\tfile1\r\nNone\t0\t0\r\nTown\t1\tdata\\town.ds1\r\n";
        const std::string types = "Name\tId\tFile 1\r\nNone\t0\t0\r\nAct 1 - Town\t1\tact1.dt1\r\n";
        data.AddStored("data\\global\\excel\\lvlprest.txt", Bytes(presets.begin(), presets.end()));
        data.AddStored("data\\global\\excel\\LvlTypes.txt", Bytes(types.begin(), types.end()));
        test::WriteFile(game_.path("d2data.mpq"), data.Build());
        MpqBuilder chars;
        chars.AddStored("marker.txt", Bytes{'c'});
        // A list, so the main window opens its one name without a notice.
        const std::string list = "marker.txt\r\n";
        chars.AddStored("(listfile)", Bytes(list.begin(), list.end()));
        test::WriteFile(game_.path("d2char.mpq"), chars.Build());
    }

    // Runs the whole program; `check` runs once the loop waits for input.
    int RunProgram(std::function<void()> check) {
        // Queued ahead of the closing action, so the check sees the program fully started and its
        // window still open.
        hw.Backend().WhenIdle(std::move(check));
        hw.Backend().WhenIdle([] { InputClose(MainWindowObject->hwnd); });
        return ProgramEntry("", WinMain);
    }

    // Members are built in this order: the directories must exist before the variables that take
    // their paths, and the variables must be set before the program runs. Pointing the last two at
    // an empty directory keeps the machine's own Wine prefix and settings out of the tests.
    test::TempDir game_;
    test::TempDir emptyPrefix_;
    test::ScopedEnv folder_{"QUILLET_GAME_DIR", game_.path()};
    test::ScopedEnv prefix_{"WINEPREFIX", emptyPrefix_.path()};
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", emptyPrefix_.path()};
    HeadlessWindows hw;
};

TEST_F(StartupTest, RightAfterStartUpDrawingUsesActOnesColours) {
    MakeGame(true, Pl2());
    const int code = RunProgram([] {
        // A failed ASSERT leaves this lambda alone; the closing action still runs and ends the
        // program.
        ASSERT_NE(Desktop().colors.palette.get(), nullptr);
        // One pixel wider than the frame and cleared first, so that the fourth pixel shows nothing
        // is drawn past the frame's end.
        DibBitmap bitmap(4, 1, 32);
        bitmap.Fill(0);
        BlitDc6Frame(ThreePixelFrame(), bitmap, 0, 0, 0, Desktop().colors.entries);
        EXPECT_EQ(Pixel32(bitmap, 0, 0), ActColor(1, 1));
        EXPECT_EQ(Pixel32(bitmap, 1, 0), ActColor(1, 128));
        EXPECT_EQ(Pixel32(bitmap, 2, 0), ActColor(1, 255));
        EXPECT_EQ(Pixel32(bitmap, 3, 0), 0u);
        // The same colours as the current palette.
        for (int i : {0, 1, 128, 255}) EXPECT_EQ(Desktop().colors.palette->GetEntryPixel(i) & 0xFFFFFF, ActColor(1, i));
        // Compares addresses, not colours: the default table must be the same storage as the
        // current entries.
        EXPECT_EQ(Desktop().colors.defaultTable.data(), Desktop().colors.entries.data());

        // Every act is held; the level map is map 31 of the PL2, held whole.
        for (int act = 1; act <= 5; ++act) {
            const auto entries = Desktop().actPalettes[static_cast<std::size_t>(act - 1)].Entries();
            ASSERT_GE(entries.size(), 1024u);
            // Entries take 4 bytes with red at offset 2, so this reads byte 802; for act 2 it is
            // 400 mod 256 = 144.
            EXPECT_EQ(entries[4 * 200 + 2], static_cast<std::uint8_t>(200 * act)) << act;
        }
        EXPECT_EQ(Desktop().colors.defaultPl2.size, 1024u + 32 * 256);
        EXPECT_EQ(Desktop().colors.levelMap[0], 31);
        // 250 + 31 = 281 wraps to 25, which a map of another number would not give.
        EXPECT_EQ(Desktop().colors.levelMap[250], (250 + 31) % 256);

        ASSERT_TRUE(Desktop().levels.presetTable && Desktop().levels.typeTable);
        Desktop().levels.presetTable->SelectRow(1);
        EXPECT_STREQ(Desktop().levels.presetTable->GetText("file1"), "data\\town.ds1");
        Desktop().levels.typeTable->SelectRow(1);
        EXPECT_STREQ(Desktop().levels.typeTable->GetText("File 1"), "act1.dt1");
    });
    EXPECT_EQ(code, 0);
    // Nothing leaked and nothing was reported, not even by the entry.
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    // ProgramEntry has returned, so the shared resources must be released again and the colours
    // must be back on the built-in grey ramp.
    EXPECT_EQ(Desktop().colors.palette.get(), nullptr);
    EXPECT_EQ(ApplicationObject, nullptr);
    EXPECT_FALSE(Desktop().colors.defaultPl2);
    EXPECT_FALSE(Desktop().levels.presetTable);
    EXPECT_EQ(Desktop().colors.entries.data(), GreyPaletteEntries().data());
    for (auto h : ArchiveSet) EXPECT_EQ(h, NoHandle);
}

TEST_F(StartupTest, MissingActOnePaletteAndPl2GetTheGreyRampAndTheIdentityMap) {
    MakeGame(false, std::nullopt);
    const int code = RunProgram([] {
        DibBitmap bitmap(3, 1, 32);
        BlitDc6Frame(ThreePixelFrame(), bitmap, 0, 0, 0, Desktop().colors.entries);
        EXPECT_EQ(Pixel32(bitmap, 0, 0), 0x010101u);
        EXPECT_EQ(Pixel32(bitmap, 1, 0), 0x808080u);
        EXPECT_EQ(Pixel32(bitmap, 2, 0), 0xFFFFFFu);
        ASSERT_NE(Desktop().colors.palette.get(), nullptr);
        EXPECT_EQ(Desktop().colors.palette->GetEntryPixel(77) & 0xFFFFFF, 0x4D4D4Du);
        // The acts that were there are kept as read.
        const auto act2 = Desktop().actPalettes[1].Entries();
        // Entry 3 of act 2 has red 3 * 2 = 6, where a grey ramp would hold 3.
        EXPECT_EQ(act2[4 * 3 + 2], 6);
        EXPECT_FALSE(Desktop().colors.defaultPl2);
        for (int v : {0, 31, 255}) EXPECT_EQ(Desktop().colors.levelMap[static_cast<std::size_t>(v)], v);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(StartupTest, APl2TooShortForMap31KeepsItsBytesButGetsTheIdentityMap) {
    // 9060 bytes: maps 0 to 30 whole and the first 100 bytes of map 31.
    MakeGame(true, Pl2(1024 + 31 * 256 + 100));
    RunProgram([] {
        EXPECT_EQ(Desktop().colors.defaultPl2.size, 1024u + 31 * 256 + 100);
        // Values 0 and 31 lie within the 100 bytes present, where the file would send 0 to 31;
        // getting 0 back shows that the partial map is not used even in part.
        for (int v : {0, 31, 255}) EXPECT_EQ(Desktop().colors.levelMap[static_cast<std::size_t>(v)], v);
    });
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

}  // namespace
}  // namespace kq
