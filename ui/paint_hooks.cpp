/*
 * Keeps the one registered paint observer without owning it; registering another replaces it.
 */
#include "ui/paint_hooks.h"

namespace kq {

namespace {
PaintObserver* Observer = nullptr;
}

void SetPaintObserver(PaintObserver* observer) { Observer = observer; }
PaintObserver* CurrentPaintObserver() { return Observer; }

}  // namespace kq
