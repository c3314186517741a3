#pragma once
// The interface between the main window and the file it shows: one viewer
// per opened file, for the file's type. The main window fills its direction
// and frame lists from the viewer, forwards the user's changes, lets it
// paint the information text and the preview, and passes on the commands it
// does not handle; the export driver draws frames through the same
// operations. The order of the operations is part of the interface.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/exporter.h"
#include "platform/device_context.h"
#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/window_types.h"
#include "sprites/direction_order.h"
#include "sprites/drawing_colors.h"

namespace kq {

class DialogWindow;
struct ExportMemory;
struct PaletteChoice;

// Every viewer is an export source: "Save As" draws its frames through the
// operations 18..28.
class Viewer : public Counted, public ExportSource {
public:
    // The bytes stay the main window's; the path is copied.
    Viewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // 0.
    virtual ~Viewer();
    // 1.
    virtual int IsBusy() { return busy; }
    // 2. The resources the file depends on, offered for saving too.
    virtual void SaveRelatedFiles(int /*archiveSlot*/) {}
    // 3, 4. What the direction (1055) and frame (1057) lists show.
    virtual int GetDirectionCount() { return 0; }
    virtual int GetFrameCount() { return 0; }
    // 5. Display direction; the main window passes reload 0.
    virtual void SetDirection(int /*direction*/, int /*reload*/) {}
    // 6.
    virtual void SetFrame(int /*frame*/) {}
    // 7. Refills 1055 keeping its selection when still in range (else 0),
    // then FillFrameList.
    virtual void FillDirectionList();
    // 8. Refills 1057 with 0 .. GetFrameCount - 1 and selects 0.
    virtual void FillFrameList();
    // 9. Refills the detail list 1058.
    virtual void UpdateDetailList() {}
    // 10, 11. Level preview only.
    virtual void BuildLevelSurfaces(void* /*levelPreviewWindow*/) {}
    virtual void DrawLevelView(DibBitmap& /*target*/, int /*x*/, int /*y*/) {}
    // 12. Control 1071's rectangle in the main window's client area, less
    // one pixel on every side.
    virtual Rect& GetPreviewRect(Rect& out);
    // 13. Only the low word counts: 40062 runs SaveAs.
    virtual void OnCommand(WParam wParam, LParam lParam);
    // 14. The export driver.
    virtual void SaveAs();
    // 15. Whether the viewer writes files of the extension itself, and the
    // writing (the fault for the caller to say).
    bool SavesNatively(std::string_view /*extension*/) override { return false; }
    Status SaveNative(const char* path, const char* /*extension*/) override {
        return Fault{.kind = FaultKind::Unsupported, .file = path ? path : "", .detail = "no format of its own"};
    }
    // 16. Information text and current frame, into the main window's paint context.
    virtual void Paint(DeviceContext& /*dc*/, bool /*erase*/, const Rect& /*area*/) {}
    // 17.
    virtual void SetPageMode(int flag) { pageMode = flag; }
    // 18..27. Bounds of all frames of a display direction, of one frame, and
    // drawing one frame with its offsets plus (x, y). The viewers of kinds
    // the format table gives no export source (levels, tiles, palettes,
    // documents) keep these: nothing drawn, an empty box at (0, 0).
    void ComputeBounds(int /*direction*/) override {}
    void DrawFrame(DeviceContext&, DibBitmap&, int /*direction*/, int /*frame*/, int /*x*/, int /*y*/) override {}
    int GetBoundsLeft() override { return 0; }
    int GetBoundsTop() override { return 0; }
    int GetBoundsRight() override { return -1; }
    int GetBoundsBottom() override { return -1; }
    int GetFrameLeft(int /*frame*/) override { return 0; }
    int GetFrameTop(int /*frame*/) override { return 0; }
    int GetFrameRight(int /*frame*/) override { return -1; }
    int GetFrameBottom(int /*frame*/) override { return -1; }
    // 28. The palette an exported file is written with: the current one.
    virtual const Palette* GetPalette();
    // A left click in the preview, in the main window's client coordinates:
    // true when the viewer took it (no pan follows).
    virtual bool OnPreviewClick(Point /*point*/) { return false; }
    // The file as the user edited it, when "Save to Local File" must write
    // that and not the file as read.
    virtual std::optional<std::vector<std::uint8_t>> EditedBytes() { return std::nullopt; }

    // Information-pane routines.
    // Lines of the information panes, at their places in the main window as
    // its template lays it out.
    static void DrawTabbedLine(DeviceContext& dc, int x, int y, std::string_view text);
    // Lines of "label" and a run of tabs and "value" at (x, y): every value
    // starts in one column, a gap after the block's widest label, whatever
    // the font's widths; the text drawn keeps its tabs.
    struct PaneLine {
        int y;
        std::string text;
    };
    static void DrawTabbedBlock(DeviceContext& dc, int x, const std::vector<PaneLine>& lines);
    static void DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text);
    // How far the main window's pane holding the template's point has moved since.
    static Point PaneShift(int x, int y);
    void AddDetailLine(std::string_view text);
    // n bits from fileBytes at bitCursor, least significant first; the
    // cursor advances by n. Bits past the file read as 0.
    std::uint32_t ReadBits(int n);

    // The common ComputeBounds: the union of the frame boxes of 0 ..
    // GetFrameCount - 1 into the bounds below.
    void ComputeBoundsFromFrames();
    // FillFrameList keeping 1057's selection when still in range (else 0).
    void FillFrameListKeepingSelection();

    // The main window's control of that id (0 when missing).
    Hwnd MainControl(int id) const;

    int bitCursor = 0;
    int fileSize = 0;
    DialogWindow* mainWindow = nullptr;
    // What Save As keeps between exports; the main window hands over its own.
    ExportMemory* exportMemory = nullptr;
    // The palette chooser's state, the application's; the main window hands
    // it over. Without it the viewer draws with a fresh start's colours
    // (grey, no map).
    const PaletteChoice* paletteChoice = nullptr;
    // What the viewer draws with now: the colours of that state.
    DrawingColors Colors() const;
    const std::uint8_t* fileBytes = nullptr;
    std::string filePath;
    int direction = 0;
    int busy = 0;
    int pageMode = 0;
    int animating = 0;
    // Sprite viewers: inclusive bounds from ComputeBounds.
    int boundsLeft = 32000;
    int boundsTop = 32000;
    int boundsRight = -32000;
    int boundsBottom = -32000;
};

}  // namespace kq
