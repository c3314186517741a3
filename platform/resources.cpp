/*
 * Keeps dialog templates, menus, accelerator tables and icons in process-wide maps, one map per
 * type, keyed by resource id. Each Register function moves its argument into the map for its type,
 * and the matching Find function returns a pointer to the entry there, or null. The unit
 * conversions share one rounding helper and do not touch the maps.
 */
#include "platform/resources.h"

#include <map>

#include "platform/font.h"

namespace kq {

namespace {

// The program's resources, as a module carries them: one table per kind.
template <class T>
std::map<int, T>& Table() {
    // A std::map does not move its entries, so pointers from Find stay valid while other ids are
    // added.
    static std::map<int, T> table;
    return table;
}

template <class T>
const T* Lookup(int id) {
    auto& table = Table<T>();
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// Halves round away from zero: 7 * 6 / 4 is 10.5 and gives 11, and -7 gives -11. The 64-bit
// product cannot overflow.
int MulDivRounded(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialog) {
    int id = dialog.id;
    Table<DialogTemplate>()[id] = std::move(dialog);
}
const DialogTemplate* FindDialogTemplate(int id) { return Lookup<DialogTemplate>(id); }

void RegisterMenuTemplate(MenuTemplate menu) {
    int id = menu.id;
    Table<MenuTemplate>()[id] = std::move(menu);
}
const MenuTemplate* FindMenuTemplate(int id) { return Lookup<MenuTemplate>(id); }

void RegisterAcceleratorTemplate(AcceleratorTemplate table) {
    int id = table.id;
    Table<AcceleratorTemplate>()[id] = std::move(table);
}
const AcceleratorTemplate* FindAcceleratorTemplate(int id) { return Lookup<AcceleratorTemplate>(id); }

void RegisterIcon(IconResource icon) {
    int id = icon.id;
    Table<IconResource>()[id] = std::move(icon);
}
const IconResource* FindIcon(int id) { return Lookup<IconResource>(id); }

// The dialog base units are the dialog font's average letter width and its
// height ("MS Sans Serif" 8 points: 6 x 13).
int DialogUnitsToPixelsX(int units) { return MulDivRounded(units, DialogFont().AverageCharWidth(), 4); }
int DialogUnitsToPixelsY(int units) { return MulDivRounded(units, DialogFont().Height(), 8); }

}  // namespace kq
