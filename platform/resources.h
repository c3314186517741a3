#pragma once
// Resources held as data: dialog templates, menus and accelerator tables,
// registered under their resource ids as the program's module would carry
// them. Registering an id again replaces the earlier resource.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_types.h"

namespace kq {

// Control classes, named as the window manager names them.
inline constexpr const char* ButtonClass = "Button";
inline constexpr const char* StaticClass = "Static";
inline constexpr const char* EditClass = "Edit";
inline constexpr const char* ComboBoxClass = "ComboBox";
inline constexpr const char* ListBoxClass = "ListBox";
inline constexpr const char* ListViewClass = "SysListView32";
inline constexpr const char* UpDownClass = "msctls_updown32";
inline constexpr const char* ProgressClass = "msctls_progress32";

struct ControlTemplate {
    int id = -1;  // -1: no id (static labels)
    std::string className;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
    std::uint32_t exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units, client area
    std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    std::string fontFace = "MS Sans Serif";
    int fontPoints = 8;
    int menuId = 0;  // 0: no menu
    std::vector<ControlTemplate> controls;
};

struct MenuItemTemplate {
    std::string text;  // "&File"; "\t" separates the accelerator label
    int id = 0;        // 0 for separators and pop-ups
    std::uint32_t flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItemTemplate> items;  // a pop-up's items
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;  // the menu bar's pop-ups
};

struct Accelerator {
    std::uint8_t flags = FVIRTKEY;  // FVIRTKEY with FCONTROL, FSHIFT, FALT
    int key = 0;                    // virtual key
    int command = 0;
};

struct AcceleratorTemplate {
    int id = 0;
    std::vector<Accelerator> entries;
};

// A window icon: straight (not premultiplied) 0xAARRGGBB pixels, rows from
// the top.
struct IconResource {
    int id = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

void RegisterDialogTemplate(DialogTemplate dialog);
const DialogTemplate* FindDialogTemplate(int id);
void RegisterMenuTemplate(MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(int id);
void RegisterAcceleratorTemplate(AcceleratorTemplate table);
const AcceleratorTemplate* FindAcceleratorTemplate(int id);
void RegisterIcon(IconResource icon);
const IconResource* FindIcon(int id);

// Dialog units to pixels for the dialog font (6 × 13 pixel base units):
// x × 6 / 4 and y × 13 / 8, rounded.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

}  // namespace kq
