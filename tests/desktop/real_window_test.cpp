// korvane-quillet in a real window on the display the test command provides:
// started on the demo game folder, driven with xdotool, looked at through
// screenshots, and closed through its menu.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gif_lib.h>

#include <filesystem>

#include "platform/resources.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using namespace std::chrono_literals;

bool HaveTool(const char* name) {
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    struct Color {
        int r, g, b;
        bool operator==(const Color&) const = default;
    };
    Color At(int x, int y) const {
        std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The whole screen as an 8-bit binary PPM.
std::optional<Screenshot> TakeScreenshot(const std::string& path) {
    auto r = test::RunProgram("/usr/bin/env", {"import", "-depth", "8", "-window", "root", path});
    if (r.status != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Screenshot shot;
    in >> magic >> shot.width >> shot.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) return std::nullopt;
    shot.rgb.resize(3 * static_cast<std::size_t>(shot.width) * shot.height);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    if (!in) return std::nullopt;
    return shot;
}

std::string Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram("/usr/bin/env", all).out;
}

// The running program; killed if the test ends before it does.
class Program {
public:
    // An empty gameDir starts the program without a game folder: no
    // QUILLET_GAME_DIR and a Wine prefix without the game; `settings` is
    // then the folder of the remembered settings.
    Program(const std::string& path, const std::string& workingDirectory, const std::string& gameDir,
            const std::vector<std::string>& args = {}, const std::string& settings = "") {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(workingDirectory.c_str()) != 0) _exit(127);
            const std::string base = gameDir.empty() ? settings : gameDir + "/..";
            if (gameDir.empty()) {
                unsetenv("QUILLET_GAME_DIR");
                setenv("WINEPREFIX", (base + "/wine").c_str(), 1);
            } else {
                setenv("QUILLET_GAME_DIR", gameDir.c_str(), 1);
            }
            // The remembered window size stays beside the demo.
            setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
            // And what the desktop's file chooser records (recently used files).
            setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
            std::vector<char*> argv = {const_cast<char*>(path.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or nothing when it has not ended within the time.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window lies on the screen. xwininfo's absolute corner is the
// window's own; xdotool's getwindowgeometry adds the offset inside a window
// manager's frame a second time.
std::optional<WindowGeometry> GeometryOf(const std::string& id) {
    const auto r = test::RunProgram("/usr/bin/env", {"xwininfo", "-id", id});
    if (r.status != 0) return std::nullopt;
    std::istringstream info(r.out);
    WindowGeometry g;
    for (std::string line; std::getline(info, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key == "Absolute upper-left X") g.x = value;
        if (key == "Absolute upper-left Y") g.y = value;
        if (key == "Width") g.width = value;
        if (key == "Height") g.height = value;
    }
    return g;
}

// The first window whose name matches the pattern, once it shows.
std::optional<WindowGeometry> FindWindowNamed(const std::string& pattern, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::string id = Xdotool({"search", "--name", pattern});
        if (auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
        if (!id.empty()) {
            if (std::optional<WindowGeometry> g = GeometryOf(id); g && g->width > 0) return g;
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// The keyboard focus to the first window of that name.
void FocusWindowNamed(const std::string& pattern) {
    std::string id = Xdotool({"search", "--name", pattern});
    if (auto nl = id.find('\n'); nl != std::string::npos) id.resize(nl);
    if (!id.empty()) Xdotool({"windowfocus", "--sync", id});
    std::this_thread::sleep_for(200ms);
}

std::optional<WindowGeometry> FindMainWindow(std::chrono::milliseconds limit) {
    return FindWindowNamed("^Korvane Quillet - ", limit);
}

// A rectangle of the main window's client area, from dialog units.
struct Area {
    int left, top, width, height;
};
Area FromDialogUnits(int x, int y, int w, int h) {
    return {DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(w), DialogUnitsToPixelsY(h)};
}

struct Ink {
    int count = 0;
    int left = 1 << 30, right = -1;
};

// Pixels inside the area (screen coordinates) that differ from `background`.
Ink InkIn(const Screenshot& shot, Area a, Screenshot::Color background) {
    Ink ink;
    for (int y = a.top; y < a.top + a.height; ++y)
        for (int x = a.left; x < a.left + a.width; ++x)
            if (!(shot.At(x, y) == background)) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

void Click(int x, int y) { Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
void ClickMiddle(Area a) { Click(a.left + a.width / 2, a.top + a.height / 2); }

// The main window's client area, below the menu bar at the window's bottom;
// called with an area of the client, the same area on screen.
struct ClientArea {
    int x = 0, y = 0;
    Area operator()(Area a) const { return {x + a.left, y + a.top, a.width, a.height}; }
};
ClientArea ClientAreaOf(const WindowGeometry& window) {
    return {window.x, window.y + window.height - DialogUnitsToPixelsY(342)};
}
// The preview inside its frame, on screen.
Area PreviewInside(const ClientArea& onScreen) {
    const Area preview = onScreen(FromDialogUnits(6, 93, 204, 159));
    return {preview.left + 2, preview.top + 2, preview.width - 4, preview.height - 4};
}

// A list's selected entry is the highlighted band down the column at
// `x`; top is -1 when there is none.
constexpr Screenshot::Color Highlight{0, 0, 128};
struct Band {
    int top = -1, bottom = -1;
};
Band HighlightedBand(const Screenshot& shot, int x, int top, int height) {
    Band band;
    for (int y = top; y < top + height; ++y)
        if (shot.At(x, y) == Highlight) {
            if (band.top < 0) band.top = y;
            band.bottom = y;
        }
    return band;
}

// Options, Filter extentions: the dialog, once it shows.
std::optional<WindowGeometry> OpenFilterDialog(std::chrono::milliseconds limit) {
    Xdotool({"key", "alt+o"});
    std::this_thread::sleep_for(300ms);
    Xdotool({"key", "e"});
    return FindWindowNamed("^Filter Extentions$", limit);
}

// Every test: the demo folder built afresh, the program started on it with
// Start(), and the program killed if the test ends before it does.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The second run of these tests goes to the display where the test
        // command started a window manager; the program, xdotool and import
        // all inherit it.
        if (std::getenv("QUILLET_TEST_UNDER_WINDOW_MANAGER")) {
            const char* managed = std::getenv("QUILLET_WM_DISPLAY");
            if (!managed || !*managed) GTEST_SKIP() << "no display with a window manager (QUILLET_WM_DISPLAY)";
            setenv("DISPLAY", managed, 1);
        }
        if (!std::getenv("DISPLAY") || !HaveTool("xdotool") || !HaveTool("import"))
            GTEST_SKIP() << "needs a display, xdotool and ImageMagick's import";
        auto built = test::RunProgram(DEMO_BUILDER_PROGRAM, {demo.path()});
        ASSERT_EQ(built.status, 0) << built.err;
    }

    // Starts the program and waits for its main window, and a moment for the
    // first file to be opened and painted.
    void Start() {
        program.emplace(KORVANE_PROGRAM, demo.path("mod"), demo.path("game"));
        ASSERT_TRUE(program->Started());
        window = FindMainWindow(30s);
        ASSERT_TRUE(window) << "no main window appeared";
        std::this_thread::sleep_for(1s);
    }

    static void OpenFileMenu() {
        Xdotool({"key", "alt+f"});
        std::this_thread::sleep_for(300ms);
    }
    // Exit, in the open File menu: the program ends normally.
    void ChooseExit() {
        Xdotool({"key", "x"});
        EXPECT_EQ(program->WaitForExit(20s), std::optional<int>(0));
    }
    void ExitThroughTheFileMenu() {
        OpenFileMenu();
        ChooseExit();
    }

    test::TempDir demo;
    const std::string shotPath = demo.path("shot.ppm");
    std::optional<Program> program;
    std::optional<WindowGeometry> window;
};

TEST_F(RealWindow, PicksASpriteZoomsAndCloses) {
    ASSERT_NO_FATAL_FAILURE(Start());

    const ClientArea onScreen = ClientAreaOf(*window);
    const Area inner = PreviewInside(onScreen);
    const Area information = onScreen(FromDialogUnits(7, 0, 157, 89));
    const Area fileList = onScreen(FromDialogUnits(5, 273, 205, 54));

    auto first = TakeScreenshot(shotPath);
    ASSERT_TRUE(first);

    // The selected entry of the file list is the highlighted band; pick the
    // entry below it (the demo's list starts with two sprites).
    const Band band = HighlightedBand(*first, fileList.left + 40, fileList.top, fileList.height);
    ASSERT_GE(band.top, 0) << "no selected entry in the file list";
    const int rowHeight = band.bottom - band.top + 1;
    Click(fileList.left + 60, band.bottom + rowHeight / 2 + 1);
    std::this_thread::sleep_for(1s);

    auto picked = TakeScreenshot(shotPath);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->At(fileList.left + 40, band.bottom + rowHeight / 2 + 1), Highlight) << "the entry was not picked";
    const auto background = picked->At(inner.left, inner.top);
    const Ink sprite = InkIn(*picked, inner, background);
    EXPECT_GT(sprite.count, 100) << "no sprite in the preview";
    // Header text: dark ink on the information area's button face.
    const Ink text = InkIn(*picked, Area{information.left + 4, information.top + 6, information.width - 8,
                                         information.height - 12},
                           picked->At(information.left + 4, information.top + 6));
    EXPECT_GT(text.count, 300) << "no header text in the information area";

    // "+" in zoom mode doubles the zoom.
    const Area plus = onScreen(FromDialogUnits(145, 257, 15, 11));
    ClickMiddle(plus);
    std::this_thread::sleep_for(1s);
    auto zoomed = TakeScreenshot(shotPath);
    ASSERT_TRUE(zoomed);
    const Ink bigger = InkIn(*zoomed, inner, background);
    EXPECT_GT(bigger.count, 3 * sprite.count) << "the sprite did not grow";
    EXPECT_GT(bigger.right - bigger.left, (sprite.right - sprite.left) * 3 / 2);

    // File, Exit: the program ends normally.
    Xdotool({"mousemove", std::to_string(inner.left + 10), std::to_string(inner.top + 10)});
    ExitThroughTheFileMenu();
}

// Bands of rows holding anything but the list's white: one per shown entry
// (the edit line above the list counts once, before and after alike).
int TextBands(const Screenshot& shot, Area a) {
    const Screenshot::Color white{255, 255, 255};
    int bands = 0;
    bool inBand = false;
    for (int y = a.top; y < a.top + a.height; ++y) {
        bool ink = false;
        for (int x = a.left; x < a.left + a.width && !ink; ++x) ink = !(shot.At(x, y) == white);
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

int PixelsOf(const Screenshot& shot, Area a, Screenshot::Color color) {
    int count = 0;
    for (int y = a.top; y < a.top + a.height; ++y)
        for (int x = a.left; x < a.left + a.width; ++x) count += shot.At(x, y) == color;
    return count;
}

TEST_F(RealWindow, GrowsWithTheWindowAndStillClosesNormally) {
    ASSERT_NO_FATAL_FAILURE(Start());

    const int templateWidth = DialogUnitsToPixelsX(415);
    const int templateHeight = DialogUnitsToPixelsY(342);
    // The preview and the list of the file list (below its edit line), in
    // client coordinates, for a client area grown by (dw, dh).
    auto preview = [](int dw, int dh) {
        Area a = FromDialogUnits(6, 93, 204, 159);
        return Area{a.left + 2, a.top + 2, a.width - 4 + dw / 2, a.height - 4 + dh / 2};
    };
    auto fileList = [](int dw, int dh) {
        Area a = FromDialogUnits(5, 273, 205, 54);
        return Area{a.left + 2, a.top + 2 + dh / 2, a.width - 24 + dw / 2, a.height - 4 + (dh - dh / 2)};
    };
    auto onScreen = [](const WindowGeometry& g, int clientHeight, Area a) {
        return Area{g.x + a.left, g.y + g.height - clientHeight + a.top, a.width, a.height};
    };

    auto small = TakeScreenshot(shotPath);
    ASSERT_TRUE(small);
    const Area smallPreview = onScreen(*window, templateHeight, preview(0, 0));
    const auto black = small->At(smallPreview.left, smallPreview.top);
    const int smallPreviewPixels = PixelsOf(*small, smallPreview, black);
    const int smallRows = TextBands(*small, onScreen(*window, templateHeight, fileList(0, 0)));

    std::string id = Xdotool({"search", "--name", "^Korvane Quillet - "});
    id.resize(id.find('\n'));
    const int dw = 240, dh = 200;
    Xdotool({"windowsize", id, std::to_string(window->width + dw), std::to_string(window->height + dh)});
    std::this_thread::sleep_for(1500ms);
    auto grown = FindMainWindow(5s);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->width, window->width + dw) << "the window did not take its new size";
    ASSERT_EQ(grown->height, window->height + dh);
    auto large = TakeScreenshot(shotPath);
    ASSERT_TRUE(large);
    const int clientHeight = templateHeight + dh;
    const Area largePreview = onScreen(*grown, clientHeight, preview(dw, dh));
    EXPECT_GT(PixelsOf(*large, largePreview, black), smallPreviewPixels * 3 / 2) << "the preview did not grow";
    const int largeRows = TextBands(*large, onScreen(*grown, clientHeight, fileList(dw, dh)));
    EXPECT_GT(largeRows, smallRows + 3) << "the file list shows no more rows";
    EXPECT_EQ(grown->width, templateWidth + dw);

    ExitThroughTheFileMenu();
}

// The first file the program opens is the demo's 8-direction orb; the
// direction shown is display direction 0, file direction 4.
TEST_F(RealWindow, ExportsTheShownDirectionAsAGifThroughTheMenus) {
    const std::string orbName = "data\\global\\chars\\demo\\demoorb.dc6";
    const auto orb = test::StormReadFile(demo.path("game/d2char.mpq"), orbName);
    ASSERT_TRUE(orb && orb->size() > 24);

    ASSERT_NO_FATAL_FAILURE(Start());

    // File, Save As: the save dialog takes a whole path in its name field.
    OpenFileMenu();
    Xdotool({"key", "a"});
    ASSERT_TRUE(FindWindowNamed("^Save As$", 10s)) << "no save dialog";
    std::this_thread::sleep_for(1s);
    // The keys go to the dialog whether or not a window manager gave it
    // the focus.
    FocusWindowNamed("^Save As$");
    const std::string target = demo.path("orb.gif");
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", target});
    Xdotool({"key", "Return"});

    // The options dialog: "Ok" at (37, 169, 50, 14) dialog units.
    const std::optional<WindowGeometry> options = FindWindowNamed("^Export Options$", 10s);
    ASSERT_TRUE(options) << "no Export Options dialog";
    std::this_thread::sleep_for(300ms);
    Click(options->x + DialogUnitsToPixelsX(37 + 25), options->y + DialogUnitsToPixelsY(169 + 7));
    const std::string gif = demo.path("orb_gif/00.gif");
    for (int i = 0; i < 100 && !std::filesystem::exists(gif); ++i) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(500ms);
    Xdotool({"key", "Return"});  // "Conversion Complete"
    std::this_thread::sleep_for(500ms);
    ExitThroughTheFileMenu();

    // The file, read by giflib: one image per frame of file direction 4, each
    // the frame's box inside the direction's box, where the frame's own
    // header (read here from the file's bytes) puts it.
    const auto& b = *orb;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24));
    };
    const int frames = u32(20);
    struct Box {
        int left, top, width, height;
    };
    std::vector<Box> boxes;
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    for (int k = 0; k < frames; ++k) {
        const std::size_t h = static_cast<std::size_t>(u32(24 + 4 * (4 * frames + k)));
        const Box box{u32(h + 12), u32(h + 16) - u32(h + 8), u32(h + 4), u32(h + 8)};
        boxes.push_back(box);
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.left + box.width - 1);
        bottom = std::max(bottom, box.top + box.height - 1);
    }
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << "no GIF at " << gif;
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->SWidth, right - left + 1);
    EXPECT_EQ(file->SHeight, bottom - top + 1);
    ASSERT_EQ(file->ImageCount, frames);
    for (int k = 0; k < frames; ++k) {
        const SavedImage& image = file->SavedImages[k];
        EXPECT_EQ(image.ImageDesc.Left, boxes[k].left - left) << k;
        EXPECT_EQ(image.ImageDesc.Top, boxes[k].top - top) << k;
        EXPECT_EQ(image.ImageDesc.Width, boxes[k].width) << k;
        EXPECT_EQ(image.ImageDesc.Height, boxes[k].height) << k;
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(file, k, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 1);
        EXPECT_EQ(gcb.TransparentColor, 0);
        int ink = 0;
        for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) ink += image.RasterBits[i] != 0;
        EXPECT_GT(ink, 0) << "frame " << k << " is empty";
    }
    DGifCloseFile(file, &error);
}

// The demo knight: the list filtered to ".cof" opens its first COF, whose
// composed frame fills the preview with the colours of several parts; the
// head's other variant, picked in the variant selector, changes the picture.
TEST_F(RealWindow, ComposesTheDemoKnightAndShowsAnotherVariant) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ClientArea onScreen = ClientAreaOf(*window);
    const Area inner = PreviewInside(onScreen);

    // Options, Filter extentions: "cof".
    const std::optional<WindowGeometry> filter = OpenFilterDialog(5s);
    ASSERT_TRUE(filter) << "no filter dialog";
    // Its edit box: 16, 22 and 44 x 12 dialog units.
    Click(filter->x + DialogUnitsToPixelsX(38), filter->y + DialogUnitsToPixelsY(28));
    Xdotool({"type", "cof"});
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(2s);

    auto knight = TakeScreenshot(shotPath);
    ASSERT_TRUE(knight);
    const auto background = knight->At(inner.left, inner.top);
    const Ink drawn = InkIn(*knight, inner, background);
    EXPECT_GT(drawn.count, 300) << "no composed creature in the preview";
    std::set<std::tuple<int, int, int>> colours;
    for (int y = inner.top; y < inner.top + inner.height; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x) {
            const auto c = knight->At(x, y);
            colours.insert({c.r, c.g, c.b});
        }
    EXPECT_GE(colours.size(), 8u) << "the parts' colours are not all there";

    // The variant selector (40902) at 480, 40 in the client area lists None,
    // HRN (shown first) and LIT under its edit line: pick LIT.
    Click(onScreen.x + 500, onScreen.y + 40 + 56);
    std::this_thread::sleep_for(1s);
    auto other = TakeScreenshot(shotPath);
    ASSERT_TRUE(other);
    int changed = 0;
    for (int y = inner.top; y < inner.top + inner.height; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x) changed += !(other->At(x, y) == knight->At(x, y));
    EXPECT_GT(changed, 10) << "the other head did not change the picture";
    EXPECT_GT(InkIn(*other, inner, background).count, 300);

    Xdotool({"mousemove", std::to_string(inner.left + 10), std::to_string(inner.top + 10)});
    ExitThroughTheFileMenu();
}

// The colours of a rectangle of the screenshot: how many differ from the
// first, and how many distinct ones there are (at most `limit` counted).
struct Colours {
    int differ = 0;
    int distinct = 0;
};
Colours ColoursIn(const Screenshot& shot, Area a, const Screenshot* other = nullptr) {
    Colours c;
    std::set<int> seen;
    for (int y = a.top; y < a.top + a.height; ++y)
        for (int x = a.left; x < a.left + a.width; ++x) {
            const auto p = shot.At(x, y);
            if (seen.size() < 1000) seen.insert((p.r << 16) | (p.g << 8) | p.b);
            if (other && !(other->At(x, y) == p)) ++c.differ;
        }
    c.distinct = static_cast<int>(seen.size());
    return c;
}

TEST_F(RealWindow, DrawsADemoLevelAndGlidesItsPreview) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const ClientArea onScreen = ClientAreaOf(*window);
    const Area inner = PreviewInside(onScreen);

    // Options, Filter extentions: only ".ds1" files; the list's first, the
    // demo's lane, opens.
    Xdotool({"mousemove", std::to_string(inner.left + 10), std::to_string(inner.top + 10)});
    const auto filter = OpenFilterDialog(10s);
    ASSERT_TRUE(filter) << "no filter dialog";
    std::this_thread::sleep_for(500ms);
    // Its edit at 16, 22 and "Ok" at 98, 7 (dialog units of its client area,
    // which fills the window).
    const int filterTop = filter->y + filter->height - DialogUnitsToPixelsY(54);
    Click(filter->x + DialogUnitsToPixelsX(16) + 10, filterTop + DialogUnitsToPixelsY(22) + 8);
    std::this_thread::sleep_for(300ms);
    Xdotool({"type", "ds1"});
    std::this_thread::sleep_for(300ms);
    Click(filter->x + DialogUnitsToPixelsX(98) + 30, filterTop + DialogUnitsToPixelsY(7) + 8);
    std::this_thread::sleep_for(3s);

    auto level = TakeScreenshot(shotPath);
    ASSERT_TRUE(level);
    // Tiles: many colours of the act palette over the whole preview.
    const Colours drawn = ColoursIn(*level, inner);
    EXPECT_GT(drawn.distinct, 15) << "no tiles in the level view";
    const Ink ink = InkIn(*level, inner, Screenshot::Color{0, 0, 0});
    EXPECT_GT(ink.count, inner.width * inner.height / 3) << "the level view is mostly empty";

    // Preview: the level preview window opens; a click glides its view.
    const Area button = onScreen(FromDialogUnits(170, 80, 40, 11));
    ClickMiddle(button);
    auto view = FindWindowNamed("^Preview$", 10s);
    ASSERT_TRUE(view) << "no level preview window";
    std::this_thread::sleep_for(1500ms);
    view = FindWindowNamed("^Preview$", 2s);
    ASSERT_TRUE(view);
    const Area client{view->x + view->width - 640, view->y + view->height - 480, 640, 480};
    auto before = TakeScreenshot(shotPath);
    ASSERT_TRUE(before);
    EXPECT_GT(ColoursIn(*before, client).distinct, 15) << "no tiles in the level preview";
    Click(client.left + 120, client.top + 100);
    std::this_thread::sleep_for(2500ms);
    auto after = TakeScreenshot(shotPath);
    ASSERT_TRUE(after);
    const Colours moved = ColoursIn(*after, client, &*before);
    EXPECT_GT(moved.differ, 640 * 480 / 4) << "the preview's view did not move";

    // File, Exit, clicked on the main window's menu bar (the preview may
    // hold the keyboard): the program ends normally.
    Click(window->x + 18, window->y + 10);
    std::this_thread::sleep_for(500ms);
    std::this_thread::sleep_for(300ms);
    ChooseExit();
}

// The palette chooser: a PL2 chosen in its list recolours the sprite, and
// the up-down's lower arrow darkens it through the PL2's lower light maps.
TEST_F(RealWindow, APl2AndItsMapNumberRecolourTheSprite) {
    ASSERT_NO_FATAL_FAILURE(Start());

    const ClientArea onScreen = ClientAreaOf(*window);
    auto click = [](Area a, int dx, int dy) {
        Click(a.left + dx, a.top + dy);
        std::this_thread::sleep_for(700ms);
    };
    const Area inner = PreviewInside(onScreen);
    const Area pl2Radio = onScreen(FromDialogUnits(305, 315, 29, 12));
    const Area paletteList = onScreen(FromDialogUnits(215, 276, 195, 39));
    const Area spinner = onScreen(FromDialogUnits(390, 314, 17, 14));

    // Where the sprite is: pixels unlike the preview's corner.
    auto spriteAt = [&](const Screenshot& shot) {
        std::vector<std::pair<int, int>> points;
        const auto background = shot.At(inner.left, inner.top);
        for (int y = inner.top; y < inner.top + inner.height; ++y)
            for (int x = inner.left; x < inner.left + inner.width; ++x)
                if (!(shot.At(x, y) == background)) points.push_back({x, y});
        return points;
    };
    auto brightness = [](const Screenshot& shot, const std::vector<std::pair<int, int>>& points) {
        long long sum = 0;
        for (auto [x, y] : points) sum += shot.At(x, y).r + shot.At(x, y).g + shot.At(x, y).b;
        return sum;
    };
    auto changed = [](const Screenshot& a, const Screenshot& b, const std::vector<std::pair<int, int>>& points) {
        int n = 0;
        for (auto [x, y] : points) n += !(a.At(x, y) == b.At(x, y));
        return n;
    };

    auto before = TakeScreenshot(shotPath);
    ASSERT_TRUE(before);
    const auto sprite = spriteAt(*before);
    ASSERT_GT(sprite.size(), 100u) << "no sprite in the preview";

    click(pl2Radio, pl2Radio.width / 2, pl2Radio.height / 2);
    // The list's selected entry (" None") is the highlighted band; the
    // entries below it are the PL2s of acts 1, 2, ...
    auto listed = TakeScreenshot(shotPath);
    ASSERT_TRUE(listed);
    const Band band = HighlightedBand(*listed, paletteList.left + 40, paletteList.top, paletteList.height);
    ASSERT_GE(band.top, 0) << "no selected entry in the palette list";
    const int row = band.bottom - band.top + 1;
    click(Area{paletteList.left, band.bottom + 1, paletteList.width, row}, 60, row + row / 2);

    auto chosen = TakeScreenshot(shotPath);
    ASSERT_TRUE(chosen);
    EXPECT_GT(changed(*before, *chosen, sprite), static_cast<int>(sprite.size()) / 2)
        << "the PL2 did not recolour the sprite";

    // Ten steps down: map 22 of the PL2, darker light.
    for (int i = 0; i < 10; ++i) {
        Click(spinner.left + spinner.width / 2, spinner.top + spinner.height * 3 / 4);
        std::this_thread::sleep_for(80ms);
    }
    std::this_thread::sleep_for(700ms);
    auto darker = TakeScreenshot(shotPath);
    ASSERT_TRUE(darker);
    EXPECT_LT(brightness(*darker, sprite) * 10, brightness(*chosen, sprite) * 9)
        << "the lower map did not darken the sprite";

    ExitThroughTheFileMenu();
}

// No game folder at all, and an MPQ named on the command line: the program
// says how a game folder is found, goes on without one when told No, and
// lists the archive. (It once showed the registry text and ended.)
TEST_F(RealWindow, StartsWithoutAGameFolderAndListsTheArchiveNamedOnItsCommandLine) {
    const std::string archive = demo.path("game/d2char.mpq");
    program.emplace(KORVANE_PROGRAM, demo.path("mod"), "", std::vector<std::string>{archive}, demo.path("nogame"));
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(FindWindowNamed("^Notice$", 30s)) << "no question about the game folder";
    FocusWindowNamed("^Notice$");
    Xdotool({"key", "alt+n"});
    window = FindWindowNamed("^Korvane Quillet - .*d2char.mpq.*game files missing", 30s);
    ASSERT_TRUE(window) << "no main window listing the archive";
    std::this_thread::sleep_for(1s);
    auto shot = TakeScreenshot(shotPath);
    ASSERT_TRUE(shot);
    const ClientArea onScreen = ClientAreaOf(*window);
    // The list below its edit line, without its scroll bar: one band of ink
    // per entry, and the demo's character archive lists several.
    const Area list = FromDialogUnits(5, 273, 205, 54);
    const Area fileList = onScreen(Area{list.left + 2, list.top + 2, list.width - 24, list.height - 4});
    EXPECT_GE(TextBands(*shot, fileList), 3);
    ExitThroughTheFileMenu();
}

// File, Find File from the keyboard: the pattern, Enter to search, Enter to
// open the first file found from its archive.
void FindAndOpen(const std::string& pattern) {
    Xdotool({"key", "ctrl+shift+f"});
    ASSERT_TRUE(FindWindowNamed("^Find File$", 10s)) << "no Find File dialog";
    std::this_thread::sleep_for(500ms);
    FocusWindowNamed("^Find File$");
    Xdotool({"type", "--delay", "20", pattern});
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(500ms);
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(1500ms);
}

// A table found by name opens as a grid; a click on a header sorts it, a
// cell is chosen with a click and changed from the keyboard, and the table
// saved to the mod folder differs from the archive's in that cell alone. A
// string table and a sound open too: text on paper, a waveform.
TEST_F(RealWindow, FindsATableSortsItEditsACellAndOpensAStringTableAndASound) {
    const std::string tableName = "data\\global\\excel\\lvlprest.txt";
    const auto original = test::StormReadFile(demo.path("game/d2data.mpq"), tableName);
    ASSERT_TRUE(original);
    std::string text(original->begin(), original->end());
    ASSERT_NE(text.find("Demo Cliff Path\t"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(Start());
    const ClientArea onScreen = ClientAreaOf(*window);
    const Area inner = PreviewInside(onScreen);
    const Area pane = onScreen(FromDialogUnits(7, 7, 140, 75));
    FindAndOpen("lvlprest");
    FocusWindowNamed("^Korvane Quillet - ");

    auto table = TakeScreenshot(shotPath);
    ASSERT_TRUE(table);
    const Screenshot::Color paper{255, 255, 255};
    EXPECT_EQ(table->At(inner.left + inner.width - 4, inner.top + inner.height - 4), paper) << "no table in the preview";

    // The Name header: sorted up, the pane says so.
    Click(inner.left + 6, inner.top + 6);
    std::this_thread::sleep_for(700ms);
    auto sorted = TakeScreenshot(shotPath);
    ASSERT_TRUE(sorted);
    int changed = 0;
    for (int y = pane.top; y < pane.top + pane.height; ++y)
        for (int x = pane.left; x < pane.left + pane.width; ++x) changed += !(table->At(x, y) == sorted->At(x, y));
    EXPECT_GT(changed, 20) << "the pane did not change with the sort";

    // The first data row by name is Demo Cliff Path; its cell goes to the
    // cell line, edited there from the keyboard, and Set with the space bar.
    Click(inner.left + 6, inner.top + 16 + 8);
    std::this_thread::sleep_for(500ms);
    const Area cellLine = onScreen(Area{340, 30, 200, 20});
    Click(cellLine.left + 20, cellLine.top + 10);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", "Demo Cliff Road"});
    Xdotool({"key", "Tab"});
    Xdotool({"key", "space"});
    std::this_thread::sleep_for(500ms);
    OpenFileMenu();
    Xdotool({"key", "f"});  // Save to Local File
    const std::string saved = demo.path("mod/data/global/excel/lvlprest.txt");
    for (int i = 0; i < 50 && !std::filesystem::exists(saved); ++i) std::this_thread::sleep_for(100ms);
    const std::vector<std::uint8_t> savedBytes = test::ReadFileBytes(saved);
    text.replace(text.find("Demo Cliff Path\t"), 15, "Demo Cliff Road");
    EXPECT_EQ(std::string(savedBytes.begin(), savedBytes.end()), text);

    // A string table: dark text on the paper.
    FindAndOpen("LNG\\ENG\\string.tbl");
    auto strings = TakeScreenshot(shotPath);
    ASSERT_TRUE(strings);
    int dark = 0;
    for (int y = inner.top; y < inner.top + 40; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x) {
            const auto c = strings->At(x, y);
            dark += c.r < 100 && c.g < 100 && c.b < 100;
        }
    EXPECT_GT(dark, 50) << "no strings in the preview";

    // A sound: its waveform's strokes.
    FindAndOpen("misc\\demo.wav");
    auto sound = TakeScreenshot(shotPath);
    ASSERT_TRUE(sound);
    const Screenshot::Color stroke{0x40, 0xE0, 0xA0};
    int strokes = 0;
    for (int y = inner.top; y < inner.top + inner.height; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x) strokes += sound->At(x, y) == stroke;
    EXPECT_GT(strokes, 200) << "no waveform in the preview";

    ExitThroughTheFileMenu();
}

// File, Import Frames...: a sheet (a 24-bit BMP and its JSON, one frame of
// 80 x 80 in one colour) chosen in the open dialog shows in the preview as a
// solid square of one colour.
TEST_F(RealWindow, ImportsASheetThroughTheMenuAndShowsIt) {
    constexpr int Side = 80;
    std::vector<std::uint8_t> bmp(54 + Side * Side * 3, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, Side);
    put32(22, Side);
    bmp[26] = 1;
    bmp[28] = 24;
    for (std::size_t i = 54; i < bmp.size(); i += 3) {
        bmp[i] = 220;     // blue
        bmp[i + 1] = 40;  // green
        bmp[i + 2] = 200; // red
    }
    test::WriteFile(demo.path("sheet/sheet.bmp"), bmp);
    test::WriteFile(demo.path("sheet/sheet.json"),
                    R"({"image": "sheet.bmp", "cell": {"width": 80, "height": 80}, "anchor": {"x": 40, "y": 79},)"
                    R"( "frames": [{"direction": 0, "frame": 0, "cell": {"x": 0, "y": 0},)"
                    R"( "box": {"x": 0, "y": 0, "width": 80, "height": 80}}]})");

    ASSERT_NO_FATAL_FAILURE(Start());
    OpenFileMenu();
    Xdotool({"key", "i"});
    ASSERT_TRUE(FindWindowNamed("^Import Frames$", 10s)) << "no open dialog";
    std::this_thread::sleep_for(1s);
    FocusWindowNamed("^Import Frames$");
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", demo.path("sheet/sheet.json")});
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(2s);

    window = FindMainWindow(5s);
    ASSERT_TRUE(window);
    const auto shot = TakeScreenshot(shotPath);
    ASSERT_TRUE(shot);
    const Area inner = PreviewInside(ClientAreaOf(*window));
    // The colour most of the preview shows besides its background, and where.
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = inner.top; y < inner.top + inner.height; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x) {
            const auto c = shot->At(x, y);
            ++counts[{c.r, c.g, c.b}];
        }
    std::vector<std::pair<int, std::tuple<int, int, int>>> byCount;
    for (const auto& [colour, n] : counts) byCount.push_back({n, colour});
    std::sort(byCount.rbegin(), byCount.rend());
    ASSERT_GE(byCount.size(), 2u) << "the preview shows one colour only";
    // Background first, then the square (at zoom 1 or more).
    const auto [r, g, b] = byCount[1].second;
    const Screenshot::Color square{r, g, b};
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    for (int y = inner.top; y < inner.top + inner.height; ++y)
        for (int x = inner.left; x < inner.left + inner.width; ++x)
            if (shot->At(x, y) == square) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_GE(byCount[1].first, Side * Side) << "no square of the sheet's colour";
    EXPECT_EQ(right - left + 1, bottom - top + 1) << "not a square";
    EXPECT_EQ(PixelsOf(*shot, {left, top, right - left + 1, bottom - top + 1}, square),
              (right - left + 1) * (bottom - top + 1)) << "the square is not solid";
    ExitThroughTheFileMenu();
}

// File > Build Patch MPQ... through the menus: the save dialog names the
// archive, and every file of the demo's mod folder that differs from the
// game's copy is in it as StormLib reads it, the same ones left out.
TEST_F(RealWindow, BuildsAPatchMpqOfTheModFolderThroughTheMenus) {
    ASSERT_NO_FATAL_FAILURE(Start());
    OpenFileMenu();
    Xdotool({"key", "b"});
    ASSERT_TRUE(FindWindowNamed("^Build Patch MPQ$", 10s)) << "no save dialog";
    std::this_thread::sleep_for(1s);
    FocusWindowNamed("^Build Patch MPQ$");
    const std::string target = demo.path("demo-patch.mpq");
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", target});
    Xdotool({"key", "Return"});
    for (int i = 0; i < 300 && !std::filesystem::exists(target); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(std::filesystem::exists(target)) << "no archive was written";
    // The summary, then the program ends as usual.
    ASSERT_TRUE(FindWindowNamed("^Build Patch MPQ$", 10s)) << "no summary";
    std::this_thread::sleep_for(500ms);
    FocusWindowNamed("^Build Patch MPQ$");
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(500ms);
    ExitThroughTheFileMenu();

    // What the game reads for each mod file: the first archive that holds it.
    std::set<std::string> expected{"(listfile)", "(attributes)"};
    std::map<std::string, std::vector<std::uint8_t>> changed;
    const std::filesystem::path data = demo.path("mod/data");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        std::string name = "data/" + std::filesystem::relative(entry.path(), data).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        const std::vector<std::uint8_t> mine = test::ReadFileBytes(entry.path().string());
        std::optional<std::vector<std::uint8_t>> theirs;
        for (const char* archive : {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"})
            if (std::filesystem::exists(demo.path("game/") + archive) &&
                (theirs = test::StormReadFile(demo.path("game/") + archive, name)))
                break;
        if (theirs && *theirs == mine) continue;
        expected.insert(name);
        changed[name] = mine;
    }
    ASSERT_FALSE(changed.empty());
    const std::vector<std::string> listed = test::StormListFiles(target);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    for (const auto& [name, bytes] : changed)
        EXPECT_EQ(test::StormReadFile(target, name), std::optional<std::vector<std::uint8_t>>(bytes)) << name;
}

}  // namespace
}  // namespace kq
