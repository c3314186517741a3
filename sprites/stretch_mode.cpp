#include "sprites/stretch_mode.h"

namespace kq {

int StretchMode = StretchColorOnColor;

}  // namespace kq
