#include "platform/fltk/fltk_menu_items.h"

#include <cstdint>

#include <FL/Fl_Menu_Item.H>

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

void FltkMenuItems::AddLevel(const std::vector<MenuItem>& items, std::set<int>& checkable) {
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
            AddLevel(item.items, checkable);
            continue;
        }
        if (item.flags & MF_CHECKED) checkable.insert(item.id);
        if (checkable.count(item.id)) flags |= FL_MENU_TOGGLE | ((item.flags & MF_CHECKED) ? FL_MENU_VALUE : 0);
        Add(item.text, flags, item.id);
    }
    EndLevel();
}

FltkMenuItems FltkMenuItems::ForMenuBar(const std::vector<MenuItem>& items, std::set<int>& checkable) {
    FltkMenuItems menu;
    menu.AddLevel(items, checkable);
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
