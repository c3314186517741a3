#pragma once
// Turning the view state's doubles into pixel positions and sizes.
#include <climits>
#include <cmath>
#include <cstdint>

namespace kq {

// To the nearest integer, ties to even; clamped into int so that a far pan
// or a NaN cannot make the conversion undefined (NaN gives 0).
inline int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

// A sum of positions from the file and the view, kept inside int. Anything
// clamped lies far outside every bitmap, so it still draws nothing.
inline int ClampToInt(std::int64_t value) {
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace kq
