// Combo boxes: a simple one is an edit line over an always-open list; a
// drop-down one an FLTK input choice; a drop-down list an FLTK choice.
#include <algorithm>
#include <string_view>

#include "platform/fltk/fltk_browser.h"
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_menu_items.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// The view points into the input's own buffer and holds only until the input's text next changes.
// Its length comes from size(), so a zero byte inside the text does not cut it short.
std::string_view TextOf(const Fl_Input& input) {
    return {input.value(), static_cast<std::size_t>(input.size())};
}

void ShowInputText(Fl_Input& input, const std::string& text) {
    // Only a different text is written back, so typing keeps the cursor.
    if (TextOf(input) == text) return;
    input.value(text.c_str(), static_cast<int>(text.size()));
}

void PrepareEditLine(Fl_Input& input) {
    UseFieldLook(input);
    input.textsize(ControlTextSize);
    input.box(FL_DOWN_BOX);
    // The callback runs at each change of the text, not only on Enter or when the focus leaves, so
    // the model's text keeps up with typing.
    input.when(FL_WHEN_CHANGED);
}

// The group is the one widget the backend sees; the edit line and the list are its children and
// report to the model separately. A pick in the list does not write to the edit line here: its
// text changes when ShowText brings the model's.
class SimpleComboView final : public FltkView {
public:
    SimpleComboView(ViewHost& host, const WindowRecord& r) : FltkView(host, r.hwnd), group_(MakeGroup(r)) {
        group_->begin();
        edit_ = new Fl_Input(r.x, r.y, r.width, ComboEditHeight);
        list_ = std::make_unique<FltkBrowser>(
            r.x, r.y + ComboEditHeight, r.width, std::max(0, r.height - ComboEditHeight),
            [this](int index) { Deliver([&] { InputSelect(Handle(), index); }); },
            [this](int index) { Deliver([&] { InputDoubleClick(Handle(), index); }); });
        group_->end();
        // The list can be cut to whole rows only once it exists, since the row height comes from
        // its font and frame. With a frame of 4 and rows of 16 pixels, 90 pixels become 4 + 5 * 16
        // = 84.
        list_->Widget()->size(r.width, list_->WholeRowsHeight(std::max(0, r.height - ComboEditHeight)));
        PrepareEditLine(*edit_);
        edit_->callback(OnEdited, this);
        list_->OnContextMenu([this](int x, int y) { Deliver([&] { InputContextMenu(Handle(), x, y); }); });
    }
    Fl_Widget* Widget() const override { return group_; }

    void Place(int x, int y, int width, int height) override {
        // Without a resizable child the group only moves its children along, so both get their
        // sizes explicitly below.
        group_->resize(x, y, width, height);
        edit_->resize(x, y, width, std::min(height, ComboEditHeight));
        // Whole rows only: no half entry at the list's bottom.
        list_->Widget()->resize(x, y + ComboEditHeight, width,
                                list_->WholeRowsHeight(std::max(0, height - ComboEditHeight)));
    }
    void ShowText(const WindowRecord& r) override { ShowInputText(*edit_, r.text); }
    // Refilling drops the browser's selection and scroll position; a ShowState after it brings the
    // selection back.
    void ShowItems(const WindowRecord& r) override { list_->ShowItems(r.items); }
    void ShowState(const WindowRecord& r) override {
        // Selecting may scroll the list, so the top index comes second: a new one from the model
        // then has the last word.
        list_->ShowSelection(r.selection);
        list_->ShowTopIndex(r.topIndex);
    }

private:
    static Fl_Group* MakeGroup(const WindowRecord& r) {
        auto* group = new Fl_Group(r.x, r.y, r.width, r.height);
        // A new FLTK group makes itself the current one. Closing it at once keeps unrelated
        // widgets out; the constructor reopens it just for its two children.
        group->end();
        group->resizable(nullptr);
        return group;
    }
    static void OnEdited(Fl_Widget*, void* data) {
        auto* self = static_cast<SimpleComboView*>(data);
        self->Deliver([self] { InputEditText(self->Handle(), TextOf(*self->edit_)); });
    }

    Fl_Group* group_;
    Fl_Input* edit_ = nullptr;
    std::unique_ptr<FltkBrowser> list_;
};

// The closed height of a drop-down combo box; the rest of its height is the
// list that opens under it.
int ClosedHeight(int height) { return std::min(height, ComboEditHeight); }

class DropDownComboView final : public FltkView {
public:
    DropDownComboView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), combo_(new Fl_Input_Choice(r.x, r.y, r.width, ClosedHeight(r.height))) {
        UseFaceLook(*combo_);
        combo_->textsize(ControlTextSize);
        PrepareEditLine(*combo_->input());
        // This and the menu button's callback below replace the ones Fl_Input_Choice installs
        // itself. A pick therefore does not copy the entry into the edit line; it goes to the
        // model as a selection, and the text comes back through ShowText.
        combo_->input()->callback(OnEdited, this);
        UseFaceLook(*combo_->menubutton());
        combo_->menubutton()->textsize(ControlTextSize);
        combo_->menubutton()->callback(OnPicked, this);
    }
    Fl_Widget* Widget() const override { return combo_; }

    void Place(int x, int y, int width, int height) override { combo_->resize(x, y, width, ClosedHeight(height)); }
    void ShowText(const WindowRecord& r) override { ShowInputText(*combo_->input(), r.text); }
    // The menu button keeps a pointer to the item array instead of a copy, so menu() must follow
    // each rebuild of items_.
    void ShowItems(const WindowRecord& r) override {
        items_ = FltkMenuItems::ForList(r.items);
        combo_->menubutton()->menu(items_.Items());
    }
    void ShowState(const WindowRecord& r) override {
        // An index outside the entries, such as -1 or 3 with three entries, clears the current
        // item through the pointer overload, and value() then gives -1.
        if (r.selection >= 0 && r.selection < items_.Count()) combo_->menubutton()->value(r.selection);
        else combo_->menubutton()->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }

private:
    static void OnEdited(Fl_Widget*, void* data) {
        auto* self = static_cast<DropDownComboView*>(data);
        self->Deliver([self] { InputEditText(self->Handle(), TextOf(*self->combo_->input())); });
    }
    static void OnPicked(Fl_Widget*, void* data) {
        auto* self = static_cast<DropDownComboView*>(data);
        int index = self->combo_->menubutton()->value();
        if (index >= 0) self->Deliver([self, index] { InputSelect(self->Handle(), index); });
    }

    Fl_Input_Choice* combo_;
    FltkMenuItems items_;
};

// There is no edit line and no ShowText: the closed box shows the entry that is current in the
// menu, so its text follows from the selection.
class DropListComboView final : public FltkView {
public:
    DropListComboView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), choice_(new Fl_Choice(r.x, r.y, r.width, ClosedHeight(r.height))) {
        UseFaceLook(*choice_);
        choice_->textsize(ControlTextSize);
        choice_->down_box(FL_BORDER_BOX);
        choice_->callback(OnPicked, this);
    }
    Fl_Widget* Widget() const override { return choice_; }

    void Place(int x, int y, int width, int height) override { choice_->resize(x, y, width, ClosedHeight(height)); }
    void ShowItems(const WindowRecord& r) override {
        items_ = FltkMenuItems::ForList(r.items);
        // FLTK makes the first item current when a menu is set, so until ShowState runs the box
        // shows the first entry, whatever the model has selected.
        choice_->menu(items_.Items());
    }
    void ShowState(const WindowRecord& r) override {
        if (r.selection >= 0 && r.selection < items_.Count()) choice_->value(r.selection);
        else choice_->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }

private:
    static void OnPicked(Fl_Widget*, void* data) {
        auto* self = static_cast<DropListComboView*>(data);
        int index = self->choice_->value();
        // The index is -1 when no item is current, and nothing is reported then.
        if (index >= 0) self->Deliver([self, index] { InputSelect(self->Handle(), index); });
    }

    Fl_Choice* choice_;
    // Holds the array choice_ reads from, so it has to stay in place while the widget can still
    // draw or open its menu.
    FltkMenuItems items_;
};

}  // namespace

std::unique_ptr<FltkView> MakeComboBoxView(ViewHost& host, const WindowRecord& record) {
    // The low two bits hold the combo box type and the other style bits are masked off:
    // CBS_DROPDOWNLIST with CBS_SORT is 0x103, which leaves 3. CBS_DROPDOWN, and a style with
    // neither bit set, take the default.
    switch (record.style & 0x3) {
    case CBS_SIMPLE: return std::make_unique<SimpleComboView>(host, record);
    case CBS_DROPDOWNLIST: return std::make_unique<DropListComboView>(host, record);
    default: return std::make_unique<DropDownComboView>(host, record);
    }
}

}  // namespace kq
