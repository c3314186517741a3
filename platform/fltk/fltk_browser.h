#pragma once
// What list boxes, list views and the list of a simple combo box share: an
// FLTK hold browser that shows the model's entries literally, in columns
// split at tabs, and reports picks and double clicks.
#include <functional>
#include <vector>

#include "platform/window_manager.h"

class Fl_Hold_Browser;
class Fl_Widget;

namespace kq {

class FltkBrowser {
public:
    // `pick` runs for a new selection by the user, `doubleClick` for a
    // double click on an entry; both get the entry's index.
    FltkBrowser(int x, int y, int width, int height, std::function<void(int)> pick,
                std::function<void(int)> doubleClick);
    FltkBrowser(const FltkBrowser&) = delete;
    FltkBrowser& operator=(const FltkBrowser&) = delete;

    Fl_Hold_Browser* Widget() const { return browser_; }
    // Runs for a printable character typed while the browser has the focus.
    void OnTyped(std::function<void(int)> typed) { typed_ = std::move(typed); }
    // Runs for a right click (after the entry under it is picked) or the
    // menu key, with the screen point for the shortcut menu.
    void OnContextMenu(std::function<void(int x, int y)> menu) { menu_ = std::move(menu); }

    void ShowItems(const std::vector<ListItem>& items);
    // -1: nothing selected. The selection is scrolled into view.
    void ShowSelection(int index);
    // The first entry shown; applied only when the model's value changes, so
    // scrolling by the user, or to show the selection, is not undone by
    // unrelated changes.
    void ShowTopIndex(int index);
    // The largest height up to `height` that shows only whole rows (as a
    // list box without LBS_NOINTEGRALHEIGHT is sized); a height of one row
    // or less stays.
    int WholeRowsHeight(int height) const;
    // Column widths in pixels; a width for every tab of an entry.
    void ShowColumns(std::vector<int> widths);

private:
    static void OnCallback(Fl_Widget* widget, void* data);

    std::function<void(int)> typed_;  // before the browser, which refers to it
    std::function<void(int, int)> menu_;
    Fl_Hold_Browser* browser_;
    std::function<void(int)> pick_;
    std::function<void(int)> doubleClick_;
    void ApplyColumns();

    std::vector<int> columns_;  // zero-terminated
    // What the browser reads: the marks' column (when entries have marks)
    // and then columns_.
    std::vector<int> shownColumns_;
    bool marked_ = false;
    int markWidth_ = 0;
    int shownTop_ = 0;
    int shownSelection_ = -1;  // what the model said last; a pick differs from it
};

// Column widths for list box tab stops in dialog units, as the list box
// expands tabs: no stops, a stop every 32 units; one stop, a stop at every
// multiple of it; more, a stop at each.
std::vector<int> TabStopColumns(const std::vector<int>& stopsInDialogUnits);

}  // namespace kq
