#pragma once
// The application watches every paint of every window: the paint sequence
// tells the observer the application registered before and after a window
// paints. The window framework knows nothing more of the application.
#include "platform/rect.h"

namespace kq {

class PaintObserver {
public:
    virtual void BeforePaint(const Rect& update) = 0;
    virtual void AfterPaint(const Rect& update) = 0;

protected:
    ~PaintObserver() = default;
};

// Process-wide; null: nobody watches.
void SetPaintObserver(PaintObserver* observer);
PaintObserver* CurrentPaintObserver();

}  // namespace kq
