#pragma once
// Rectangles with inclusive edges: (10,10,19,29) covers 10 x 20 pixels.

namespace kq {

struct Rect {
    int left, top, right, bottom;
};

inline int RectWidth(const Rect& r) { return r.right - r.left + 1; }
inline int RectHeight(const Rect& r) { return r.bottom - r.top + 1; }

}  // namespace kq
