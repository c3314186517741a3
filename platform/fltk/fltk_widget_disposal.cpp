/*
 * Swaps the callbacks in a widget's whole subtree for one that does nothing, then detaches the
 * widget and queues it for deletion.
 */
#include "platform/fltk/fltk_widget_disposal.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

namespace kq {

namespace {

void Ignore(Fl_Widget*, void*) {}

}  // namespace

void SilenceWidget(Fl_Widget& widget) {
    widget.callback(Ignore, nullptr);
    if (Fl_Group* group = widget.as_group())
        for (int i = 0; i < group->children(); ++i) SilenceWidget(*group->child(i));
}

void DisposeWidget(Fl_Widget* widget) {
    if (!widget) return;
    SilenceWidget(*widget);
    if (Fl_Group* parent = widget->parent()) parent->remove(widget);
    // The deletion comes when FLTK next runs its event loop, and takes a group's children too.
    Fl::delete_widget(widget);
}

}  // namespace kq
