#include "platform/fltk/fltk_menu_items.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// "&" marks a mnemonic in FLTK as in the model; a list entry shows it as is.
std::string Literal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

// How far FLTK moves a toggle item's label right of its check box, for an
// item of height h (as Fl_Menu_Item::draw lays it out).
int CheckRoom(int h) {
    const int d = (h - FL_NORMAL_SIZE + 1) / 2;
    return h - 2 * d + 3;
}

// Drop-down items: the text after a tab (an accelerator such as
// "(listfile).0") right-aligned; an item without a check box indented by
// the box's room, so every label of a menu starts in one column.
template <bool Indent>
void DrawMenuLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    if (!label->value) return;
    fl_font(label->font, label->size);
    fl_color(label->color);
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    const int indent = Indent ? CheckRoom(h) : 0;
    fl_draw(text.substr(0, tab).c_str(), x + indent, y, std::max(0, w - indent), h, align);
    if (tab != std::string::npos)
        fl_draw(text.substr(tab + 1).c_str(), x, y, w, h, static_cast<Fl_Align>(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE));
}

template <bool Indent>
void MeasureMenuLabel(const Fl_Label* label, int& w, int& h) {
    w = h = 0;
    if (!label->value) return;
    fl_font(label->font, label->size);
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    int lw = 0, lh = 0;
    fl_measure(text.substr(0, tab).c_str(), lw, lh, 0);
    w = lw + (Indent ? CheckRoom(lh + 4) : 0);
    if (tab != std::string::npos) {
        int rw = 0, rh = 0;
        fl_measure(text.substr(tab + 1).c_str(), rw, rh, 0);
        w += 3 * label->size + rw;  // a gap between the columns
    }
    h = lh;
}

Fl_Labeltype MenuLabelType(bool indent) {
    static const bool registered = [] {
        Fl::set_labeltype(static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE), DrawMenuLabel<false>, MeasureMenuLabel<false>);
        Fl::set_labeltype(static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE + 1), DrawMenuLabel<true>, MeasureMenuLabel<true>);
        return true;
    }();
    (void)registered;
    return static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE + (indent ? 1 : 0));
}

}  // namespace

FltkMenuItems::FltkMenuItems() = default;
FltkMenuItems::~FltkMenuItems() = default;
FltkMenuItems::FltkMenuItems(FltkMenuItems&&) noexcept = default;
FltkMenuItems& FltkMenuItems::operator=(FltkMenuItems&&) noexcept = default;

void FltkMenuItems::Add(std::string text, int flags, int id) {
    texts_.push_back(std::move(text));
    Fl_Menu_Item item{};
    item.text = texts_.back().c_str();
    item.flags = flags;
    item.user_data_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
    items_.push_back(item);
}

void FltkMenuItems::EndLevel() { items_.push_back(Fl_Menu_Item{}); }

void FltkMenuItems::AddLevel(const std::vector<MenuItem>& items, std::set<int>& checkable, bool dropDown) {
    // A separator is a divider drawn under the item before it.
    std::size_t previous = items_.size();
    bool hasPrevious = false;
    for (const MenuItem& item : items) {
        if (item.flags & MF_SEPARATOR) {
            if (hasPrevious) items_[previous].flags |= FL_MENU_DIVIDER;
            continue;
        }
        int flags = (item.flags & (MF_GRAYED | MF_DISABLED)) ? FL_MENU_INACTIVE : 0;
        previous = items_.size();
        hasPrevious = true;
        if (item.flags & MF_POPUP) {
            Add(item.text, flags | FL_SUBMENU, 0);
            if (dropDown) items_.back().labeltype_ = MenuLabelType(true);
            AddLevel(item.items, checkable, true);
            continue;
        }
        if (item.flags & MF_CHECKED) checkable.insert(item.id);
        const bool toggle = checkable.count(item.id) != 0;
        if (toggle) flags |= FL_MENU_TOGGLE | ((item.flags & MF_CHECKED) ? FL_MENU_VALUE : 0);
        Add(item.text, flags, item.id);
        // Every item of a drop-down has room for a check mark from the start.
        if (dropDown) items_.back().labeltype_ = MenuLabelType(!toggle);
    }
    EndLevel();
}

FltkMenuItems FltkMenuItems::ForMenuBar(const std::vector<MenuItem>& items, std::set<int>& checkable) {
    FltkMenuItems menu;
    menu.AddLevel(items, checkable, false);
    return menu;
}

FltkMenuItems FltkMenuItems::ForList(const std::vector<ListItem>& items) {
    FltkMenuItems menu;
    for (const ListItem& item : items) menu.Add(Literal(item.text), 0, 0);
    menu.EndLevel();
    return menu;
}

const Fl_Menu_Item* FltkMenuItems::Items() const { return items_.empty() ? nullptr : items_.data(); }

int FltkMenuItems::Count() const { return items_.empty() ? 0 : static_cast<int>(items_.size()) - 1; }

int MenuItemCommand(const Fl_Menu_Item& item) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(item.user_data_));
}

}  // namespace kq
