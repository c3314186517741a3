#pragma once
// The view state the main window changes and the viewers read while they
// paint. Process-wide, as one main window shows one file at a time.
namespace kq {

class Window;

// One of 0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8.
extern double ZoomFactor;
// Pan offset of the picture, in bitmap pixels.
extern double PanX;
extern double PanY;
// What the "-" and "+" buttons step: 0 zoom, 1 frame, 2 direction.
extern int StepMode;
// The frame shown while animating; also the frame chosen in the frame list.
extern int AnimationCounter;
// True while a right-button direction drag is active.
extern bool RightDragging;
// The open level preview window, or none.
extern Window* LevelPreviewWindow;
// How bitmaps are stretched onto windows: StretchColorOnColor at start,
// StretchHalftone while the main window's halftone option is on. Files are
// always written colour on colour.
extern int StretchMode;

// Control ids of the main window that viewers use.
inline constexpr int DirectionListId = 1055;
inline constexpr int FrameListId = 1057;
inline constexpr int DetailListId = 1058;
inline constexpr int PreviewFrameId = 1071;
// Every name the file list knows, sorted without regard to case (hidden).
inline constexpr int HiddenFileListId = 1109;
inline constexpr int InformationFrameId = 1088;
inline constexpr int DrawingFrameTopId = 1087;
inline constexpr int DrawingFrameBottomId = 1086;
inline constexpr int PreviewButtonId = 1089;
inline constexpr int Dc6PreviewButtonId = 2089;
inline constexpr int SaveAsCommand = 40062;

}  // namespace kq
