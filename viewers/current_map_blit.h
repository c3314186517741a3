#pragma once
// Kept for the viewers that include it here; the drawing lives with the blitters.
#include "sprites/current_map_blit.h"
