#pragma once
// Menu items in the flat form FLTK menus read (pop-ups are followed by their
// items and an end marker), together with the texts they point at. Built
// from the model's menus and from list entries.
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/window_manager.h"

struct Fl_Menu_Item;

namespace kq {

class FltkMenuItems {
public:
    FltkMenuItems();
    ~FltkMenuItems();
    FltkMenuItems(FltkMenuItems&&) noexcept;
    FltkMenuItems& operator=(FltkMenuItems&&) noexcept;

    // A menu bar: every command item carries its id as user data. Items that
    // have been checked once are in `checkable` from then on and show as
    // toggles, with a mark while checked.
    static FltkMenuItems ForMenuBar(const std::vector<MenuItem>& items, std::set<int>& checkable);
    // The entries of a drop-down list, taken literally.
    static FltkMenuItems ForList(const std::vector<ListItem>& items);

    // Ends with the end marker; valid while this object lives unchanged.
    const Fl_Menu_Item* Items() const;
    int Count() const;  // items before the final end marker

private:
    void Add(std::string text, int flags, int id);
    void EndLevel();
    // dropDown: the level opens from the bar or a submenu item (not the bar itself).
    void AddLevel(const std::vector<MenuItem>& items, std::set<int>& checkable, bool dropDown);

    std::deque<std::string> texts_;  // a deque keeps each text in place
    std::vector<Fl_Menu_Item> items_;
};

// A menu command's id from the user data ForMenuBar gave it.
int MenuItemCommand(const Fl_Menu_Item& item);

}  // namespace kq
