#pragma once
// Letting go of widgets whose window is gone. A widget may be in the middle of
// its own callback when the model destroys its window, so it is taken out of
// its window at once and deleted by the toolkit when that is safe.

class Fl_Widget;

namespace kq {

// Its callbacks and those of the widgets inside it go quiet: nothing it does
// from now on reaches a view.
void SilenceWidget(Fl_Widget& widget);

// Out of its parent, silenced and hidden now; deleted later.
void DisposeWidget(Fl_Widget* widget);

}  // namespace kq
