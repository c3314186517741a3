#pragma once
// The small window shown while the program starts: the game's loading-screen
// picture, one frame of its animation per paint, under the program's name
// and subtitle in two of the game's fonts.
//
// Whatever of its files cannot be read is left out of the picture (the
// locator passes missing files over quietly): without the palette the
// window is black, without the picture only the texts show, without a font
// its texts.
#include <cstdint>

#include "platform/rect.h"
#include "sprites/dc6_file.h"
#include "sprites/palette.h"
#include "sprites/palette_files.h"
#include "ui/window.h"

namespace kq {

inline constexpr const char* SplashClassName = "KorvaneSplash";
// Pop-up with a thin border, system menu and sizing frame, no caption bar.
inline constexpr std::uint32_t SplashWindowStyle = 0x808C0000;
inline constexpr const char* LoadingPalettePath = "data\\global\\palette\\loading\\pal.dat";
inline constexpr const char* LoadingPicturePath = "data\\global\\ui\\loading\\loadingscreen.dc6";
inline constexpr const char* SplashLargeFont = "font42.dc6";
inline constexpr const char* SplashSmallFont = "font24.dc6";
inline constexpr int SplashSize = 300;

class SplashWindow : public Window {
public:
    // Reads the loading palette and the loading picture.
    explicit SplashWindow(const char* title);

    const char* GetClassName() override { return SplashClassName; }
    // A client area of 300 x 300 centred on the desktop.
    void OnCreate() override;
    // The picture's next frame centred, the texts over it.
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    PaletteTable loadingPaletteTable;
    Palette loadingPalette;
    Dc6File loadingPicture;
    // The frame of the picture the next paint draws.
    int frameCounter = 0;
};

}  // namespace kq
