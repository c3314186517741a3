// List boxes and list views, both shown as FLTK hold browsers.
#include <algorithm>
#include <vector>

#include "platform/fltk/fltk_browser.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Hold_Browser.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// User input leaves through the callbacks, each wrapped in Deliver, and the record's items,
// selection and scroll position come in through ShowItems and ShowState. The callbacks capture
// this, so the view has to stay at one address while the list lives.
class ListBoxView final : public FltkView {
public:
    ListBoxView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd),
          list_(r.x, r.y, r.width, r.height, [this](int index) { Deliver([&] { InputSelect(Handle(), index); }); },
                [this](int index) { Deliver([&] { InputDoubleClick(Handle(), index); }); }) {
        // Typing selects by the entries' first characters, in the model.
        list_.OnTyped([this](int c) { Deliver([&] { InputChar(Handle(), c); }); });
        list_.OnContextMenu([this](int x, int y) { Deliver([&] { InputContextMenu(Handle(), x, y); }); });
    }
    Fl_Widget* Widget() const override { return list_.Widget(); }

    void ShowItems(const WindowRecord& r) override {
        list_.ShowColumns(TabStopColumns(r.tabStops));
        list_.ShowItems(r.items);
    }
    void ShowState(const WindowRecord& r) override {
        list_.ShowSelection(r.selection);
        list_.ShowTopIndex(r.topIndex);
    }

private:
    FltkBrowser list_;
};

// Items in one column, or in the report columns when the view has them.
class ListViewView final : public FltkView {
public:
    // Only selection is reported from here: the double-click handler is empty, and typing and
    // context menus are not hooked up as they are in ListBoxView.
    ListViewView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd),
          list_(r.x, r.y, r.width, r.height,
                [this](int index) { Deliver([&] { InputListViewSelect(Handle(), index); }); }, [](int) {}) {}
    Fl_Widget* Widget() const override { return list_.Widget(); }

    void ShowItems(const WindowRecord& r) override {
        std::vector<int> widths;
        // FLTK reads a browser's column widths up to the first 0, so a column of width 0 goes in
        // as 1 and does not hide the ones after it.
        for (const ListViewColumn& column : r.columns) widths.push_back(std::max(1, column.width));
        list_.ShowColumns(std::move(widths));
        list_.ShowItems(r.items);
    }
    void ShowState(const WindowRecord& r) override {
        // The selection is kept in the items' state flags. The first flagged item wins, so with
        // items 2 and 5 flagged the list shows 2; -1 stands for none.
        int selected = -1;
        for (std::size_t i = 0; i < r.items.size() && selected < 0; ++i)
            if (r.items[i].state & LVIS_SELECTED) selected = static_cast<int>(i);
        list_.ShowSelection(selected);
    }

private:
    FltkBrowser list_;
};

}  // namespace

std::unique_ptr<FltkView> MakeListBoxView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<ListBoxView>(host, record);
}

std::unique_ptr<FltkView> MakeListViewView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<ListViewView>(host, record);
}

}  // namespace kq
