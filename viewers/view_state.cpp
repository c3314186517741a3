/*
 * Defines the shared view variables with their start values: unzoomed, unpanned, no preview window
 * open.
 */
#include "viewers/view_state.h"

#include "platform/device_context.h"

namespace kq {

double ZoomFactor = 1.0;
double PanX = 0.0;
double PanY = 0.0;
int StepMode = 0;
int AnimationCounter = 0;
bool RightDragging = false;
Window* LevelPreviewWindow = nullptr;
int StretchMode = StretchColorOnColor;

}  // namespace kq
