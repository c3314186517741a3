#pragma once
// The viewer of PL2 palettes: a 256-colour base palette followed by colour
// maps of 256 bytes (map n at byte 1024 + 256 n). All three pictures use the
// file's own colours:
//   preview         the frame's map as a 16 x 16 grid of squares, or a stack
//                   of maps one pixel row each ("index map");
//   upper frame     a strip of maps from the frame's on, one row each;
//   lower frame     the game's 13 text colours, "Text Color i" written in the
//                   game font through the maps at the text-map offset.
// Frames are maps: every whole map and one more for the bytes after the last.
// "Use Index" shows the palette chooser's Index file instead of the PL2's maps.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/memory.h"
#include "sprites/palette.h"
#include "viewers/viewer.h"

namespace kq {

inline constexpr int TextMapOffsetEditId = 40901;
inline constexpr int UseFrameButtonId = 40902;
inline constexpr int IndexMapButtonId = 40903;
inline constexpr int UseIndexButtonId = 40904;
// Offset from map 0 to the first of the game's 13 text-colour maps; also the
// largest the edit takes.
inline constexpr std::uint32_t DefaultTextMapOffset = 0x6B227;
inline constexpr int TextColorCount = 13;

// The value the offset edit's text gives: hexadecimal digits in either case,
// each other character read as the digit its code gives (so most make the
// value too large). An empty text gives 0.
std::uint32_t ParseTextMapOffset(std::string_view text);

class PaletteViewer : public Viewer {
public:
    // Keeps its own copy of the bytes with the base palette turned into
    // palette entries; creates the four controls (40901 to 40904) in the main
    // window. A file too short for its base palette is reported.
    PaletteViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~PaletteViewer() override;

    int GetFrameCount() override;
    // Repaints the map strip only.
    void SetFrame(int frame) override;
    // Only the four controls: "Save As" stays greyed.
    void OnCommand(WParam wParam, LParam lParam) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    // The bytes of map `map` that the file holds (fewer than 256 for the
    // last frame, none past the end).
    std::span<const std::uint8_t> MapBytes(int map) const;

    // The PL2's base palette, 256 colours.
    Palette resource;
    std::uint32_t textMapOffset = DefaultTextMapOffset;
    int showIndexMap = 0;
    int useIndexFile = 0;

private:
    std::span<const std::uint8_t> Bytes() const { return {pl2.get(), pl2 ? pl2Size : 0}; }
    int FrameShown();
    void DrawPreview(DeviceContext& dc, int frame, std::uint8_t background);
    void DrawStrip(DeviceContext& dc, int frame, std::uint8_t background);
    void DrawTextColors(DeviceContext& dc, std::uint8_t background);
    void RepaintAll();

    MemBlock pl2;
    std::size_t pl2Size = 0;
};

}  // namespace kq
