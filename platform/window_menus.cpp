// Menus with check marks and greyed items, and accelerator tables.
#include "platform/window_manager_state.h"

namespace kq {

namespace {

// Copies menu and accelerator templates into tables held by the current window manager, then looks
// up and changes those copies through handles. State calls find an item by searching the whole
// tree for its command id, and a real change is reported to the backend for the windows showing
// that menu. Keyboard shortcuts consult the same item flags before a command is sent, so greying
// an item also stops its shortcut. Handles must come from the load calls here, and 0 stands for no
// menu or table.
MenuItem FromTemplate(const MenuItemTemplate& t) {
    MenuItem item{t.text, t.id, t.flags, {}};
    for (const MenuItemTemplate& child : t.items) item.items.push_back(FromTemplate(child));
    if (!item.items.empty()) item.flags |= MF_POPUP;
    return item;
}

// Depth-first, so the first of several items sharing an id wins. Popups and separators are passed
// over even when their id matches, but a popup's children are still searched.
MenuItem* FindItem(std::vector<MenuItem>& items, int id) {
    for (MenuItem& item : items) {
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) return &item;
        if (MenuItem* inner = FindItem(item.items, id)) return inner;
    }
    return nullptr;
}

MenuItem* FindMenuItem(MenuHandle menu, int id) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm) return nullptr;
    auto it = wm->menus.find(menu);
    return it == wm->menus.end() ? nullptr : FindItem(it->second.items, id);
}

// Callers have already found an item through the current model, so it is not tested for null
// again. One menu may be set on several windows, and each is notified.
void MenuChanged(MenuHandle menu) {
    WindowManager* wm = CurrentWindowManager();
    for (Hwnd hwnd : wm->order) {
        const WindowRecord* r = FindWindowRecord(hwnd);
        if (r && r->menu == menu) wm->Notify(hwnd, WindowChange::Menu);
    }
}

}  // namespace

namespace {

// A greyed popup rules out everything beneath it, even items that are not greyed themselves.
bool Offers(const std::vector<MenuItem>& items, int id) {
    for (const MenuItem& item : items) {
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED)) && item.id == id) return true;
        if (!(item.flags & MF_GRAYED) && Offers(item.items, id)) return true;
    }
    return false;
}

}  // namespace

int TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, Hwnd) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm) return 0;
    const int chosen = wm->Backend().PopupMenu(items, screen);
    // The backend's answer is checked against the items, so an id that is absent or greyed becomes
    // 0, the same as no choice.
    return chosen != 0 && Offers(items, chosen) ? chosen : 0;
}

MenuHandle LoadMenu(int id) {
    WindowManager* wm = CurrentWindowManager();
    const MenuTemplate* t = FindMenuTemplate(id);
    if (!wm || !t) return 0;
    MenuEntry entry;
    for (const MenuItemTemplate& item : t->items) entry.items.push_back(FromTemplate(item));
    // Each load gets its own handle and copy, so checking an item in one leaves another load of
    // the same template unchanged.
    MenuHandle handle = wm->nextMenu++;
    wm->menus[handle] = std::move(entry);
    return handle;
}

bool SetMenu(Hwnd hwnd, MenuHandle menu) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->Find(hwnd) : nullptr;
    // Child windows cannot carry a menu. Handle 0 is accepted and takes the menu off, while an
    // unknown nonzero handle is refused.
    if (!e || e->record.parent || (menu && !wm->menus.count(menu))) return false;
    e->record.menu = menu;
    wm->Notify(hwnd, WindowChange::Menu);
    return true;
}

MenuHandle GetMenu(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->menu : 0;
}

bool DestroyMenu(MenuHandle menu) {
    WindowManager* wm = CurrentWindowManager();
    return wm && wm->menus.erase(menu) > 0;
}

std::uint32_t CheckMenuItem(MenuHandle menu, int id, std::uint32_t check) {
    MenuItem* item = FindMenuItem(menu, id);
    if (!item) return MenuItemMissing;
    std::uint32_t before = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    // Setting the state an item already has sends no notification.
    if (before != (check & MF_CHECKED)) MenuChanged(menu);
    return before;
}

std::uint32_t EnableMenuItem(MenuHandle menu, int id, std::uint32_t enable) {
    MenuItem* item = FindMenuItem(menu, id);
    if (!item) return MenuItemMissing;
    constexpr std::uint32_t mask = MF_GRAYED | MF_DISABLED;
    std::uint32_t before = item->flags & mask;
    // Both bits are replaced together, so passing 0 for enable clears greyed and disabled alike.
    item->flags = (item->flags & ~mask) | (enable & mask);
    if (before != (enable & mask)) MenuChanged(menu);
    return before;
}

std::uint32_t GetMenuState(MenuHandle menu, int id) {
    MenuItem* item = FindMenuItem(menu, id);
    return item ? item->flags & ~MF_POPUP : MenuItemMissing;
}

const std::vector<MenuItem>* FindMenuItems(MenuHandle menu) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm) return nullptr;
    auto it = wm->menus.find(menu);
    // Points into the stored menu: it sees later check and grey changes, and ends with
    // DestroyMenu.
    return it == wm->menus.end() ? nullptr : &it->second.items;
}

AcceleratorHandle LoadAccelerators(int id) {
    WindowManager* wm = CurrentWindowManager();
    const AcceleratorTemplate* t = FindAcceleratorTemplate(id);
    if (!wm || !t) return 0;
    AcceleratorHandle handle = wm->nextAccelerators++;
    wm->accelerators[handle] = t->entries;
    return handle;
}

bool TranslateAccelerator(Hwnd hwnd, AcceleratorHandle table, const Msg& msg) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || msg.message != WM_KEYDOWN || !wm->Find(hwnd)) return false;
    auto it = wm->accelerators.find(table);
    if (it == wm->accelerators.end()) return false;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    for (const Accelerator& a : it->second) {
        if (!(a.flags & FVIRTKEY) || a.key != static_cast<int>(msg.wParam)) continue;
        // Modifiers must match exactly, both ways: with Ctrl and Shift held, an entry for Ctrl+S
        // is passed over, and one for Ctrl+Shift+S matches.
        if (control != ((a.flags & FCONTROL) != 0) || shift != ((a.flags & FSHIFT) != 0) ||
            alt != ((a.flags & FALT) != 0))
            continue;
        // A command whose menu item is greyed is swallowed without a command.
        std::uint32_t state = GetMenuState(GetMenu(hwnd), a.command);
        // The missing answer is tested before its bits are read as flags, so a shortcut works for
        // a command the menu lacks or a window without a menu.
        if (state == MenuItemMissing || !(state & (MF_GRAYED | MF_DISABLED)))
            SendMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<unsigned>(a.command), 1), 0);
        return true;
    }
    return false;
}

}  // namespace kq
