// The palette chooser of the main window: the four kinds of palette file,
// the list of the checked kind's files from the archives' list files, the
// map number with its up-down, and the background colour. What is chosen
// goes into the drawing state through sprites/palette_choice.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/main_window.h"
#include "app/shared_resources.h"
#include "gamefiles/archive_set.h"
#include "archive/list_file.h"
#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "platform/ascii_case.h"
#include "platform/window_manager.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "ui/dialog_control.h"
#include "ui/fault_box.h"

namespace kq {

namespace {

// With its terminator, a path of this length exactly fills the 260-byte buffer that
// ApplyPaletteListChoice reads the selection into.
constexpr std::size_t LongestPath = 259;

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= ending.size() && EqualNoCase(text.substr(text.size() - ending.size()), ending);
}

// The kind a listed path belongs to, the first rule that matches; -1 for none.
int KindOfPath(std::string_view path) {
    // The order matters: "act1\pal.dat" and "palshift.dat" also end in ".dat", so testing that
    // ending earlier would file both under Index.
    if (EndsWithNoCase(path, "pal.dat")) return static_cast<int>(PaletteKind::Palette);
    if (EndsWithNoCase(path, "palshift.dat")) return static_cast<int>(PaletteKind::Shift);
    if (EndsWithNoCase(path, ".dat")) return static_cast<int>(PaletteKind::Index);
    if (EndsWithNoCase(path, ".pl2")) return static_cast<int>(PaletteKind::Pl2);
    return -1;
}

// Up-down positions are 16-bit values.
int Clamp16(int value) { return value > 0x7FFF ? 0x7FFF : value; }

}  // namespace

// Relies on the radio buttons having consecutive control ids in the order of PaletteKind. Palette
// itself is not asked for; it is the answer when none of the others is checked.
PaletteKind MainWindow::CheckedPaletteKind() const {
    for (int kind = PaletteKindCount - 1; kind > 0; --kind)
        if (ButtonGetCheck(Control(PaletteRadioId + kind)) == BST_CHECKED) return static_cast<PaletteKind>(kind);
    return PaletteKind::Palette;
}

// Fills paletteFileLists[kind][slot]. Every list is emptied first, so a second call does not
// double the entries. The fixed entry leads list 0 of its kind, as list position 0 stands for "no
// file chosen".
void MainWindow::BuildPaletteFileLists() {
    constexpr const char* FixedEntries[] = {" Default", " None", " None", " None"};
    for (int kind = 0; kind < PaletteKindCount; ++kind) {
        for (StringList& list : paletteFileLists[static_cast<std::size_t>(kind)]) list.Clear();
        paletteFileLists[static_cast<std::size_t>(kind)][0].Append(FixedEntries[kind]);
    }
    for (int slot = PatchSlot; slot <= CharSlot; ++slot) {
        std::uint32_t size = 0;
        const MemBlock text(LoadGameFile("(listfile)", &size, slot, 0));
        // An archive whose list file cannot be loaded adds no entries; the other slots are still
        // read.
        if (!text) continue;
        ListFileRules rules;
        rules.acceptUnterminatedLastLine = true;
        for (const std::string& path : SplitListFile({text.get(), size}, rules)) {
            if (path.size() > LongestPath) continue;
            const int kind = KindOfPath(path);
            if (kind >= 0) paletteFileLists[static_cast<std::size_t>(kind)][static_cast<std::size_t>(slot)].Append(path);
        }
    }
}

void MainWindow::ShowPaletteFileList(PaletteKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    ListBoxControl list(this, PaletteListId);
    list.ResetContent();
    // The slots are joined in order without comparing them, so a path listed by two archives
    // appears twice.
    for (const StringList& slotList : paletteFileLists[k])
        for (int i = 0; i < slotList.Count(); ++i) list.AddString(slotList.TextAt(i));

    const PaletteChoice& colors = Desktop().colors;
    const Hwnd spinner = Control(MapSpinnerId);
    bool enable = false;
    switch (kind) {
        case PaletteKind::Palette:
            // A number changed here would store nothing, so it stays disabled.
            break;
        case PaletteKind::Index:
        case PaletteKind::Shift:
            // Maps are counted from 0 in the drawing state but from 1 in the control: index 0
            // shows as 1, and a count of 256 gives the range 1 to 256. Shift has a fixed range of
            // 8.
            UpDownSetRange(spinner, 1, kind == PaletteKind::Shift ? 8 : Clamp16(colors.maps.colorMapCount));
            UpDownSetPos(spinner, Clamp16(MapIndexOf(colors, kind) + 1));
            // Position 0 is the " None" entry, which leaves no map to number.
            enable = paletteListPositions[k] != 0;
            break;
        case PaletteKind::Pl2:
            UpDownSetRange(spinner, 1, Clamp16(colors.maps.pl2MapCount));
            UpDownSetPos(spinner, Clamp16(colors.maps.pl2MapIndex + 1));
            enable = true;
            break;
    }
    // Selecting has to wait until the list is filled, since ResetContent dropped the earlier
    // selection.
    list.Select(paletteListPositions[k]);
    DialogControl(this, MapNumberId).Enable(enable);
    DialogControl(this, MapSpinnerId).Enable(enable);
}

// The number controls are disabled first and enabled again only after a file was chosen, so every
// other way out leaves them disabled.
void MainWindow::ApplyPaletteListChoice() {
    DialogControl(this, MapNumberId).Disable();
    DialogControl(this, MapSpinnerId).Disable();
    char path[260] = {};
    const int p = ListBoxControl(this, PaletteListId).GetSelectionText(path);
    if (p < 0) return;
    const PaletteKind kind = CheckedPaletteKind();
    // Position 0 passes an empty path instead of the entry's text, because " None" and " Default"
    // are not file names.
    const std::string_view chosen = p != 0 ? std::string_view(path) : std::string_view();
    switch (kind) {
        case PaletteKind::Palette: break;
        // Index and Shift exclude each other, so choosing in one list returns the other to its
        // fixed entry. Pl2 resets all three other lists, while Palette resets none.
        case PaletteKind::Index: paletteListPositions[static_cast<std::size_t>(PaletteKind::Shift)] = 0; break;
        case PaletteKind::Shift: paletteListPositions[static_cast<std::size_t>(PaletteKind::Index)] = 0; break;
        case PaletteKind::Pl2:
            for (PaletteKind other : {PaletteKind::Palette, PaletteKind::Index, PaletteKind::Shift})
                paletteListPositions[static_cast<std::size_t>(other)] = 0;
            break;
    }
    paletteListPositions[static_cast<std::size_t>(kind)] = p;
    PaletteChoice& colors = Desktop().colors;
    // The locator shows why it could not read a file; the choice says what
    // was wrong with one it read.
    const PaletteChoiceOutcome outcome = ChoosePaletteFile(colors, kind, LocatorFileSource(), chosen);
    ShowFaults(outcome.faults);
    if (outcome.chosen && kind != PaletteKind::Palette) {
        const Hwnd spinner = Control(MapSpinnerId);
        // The range is set before the position because an up-down control limits a new position to
        // its current range.
        UpDownSetRange(spinner, 1, Clamp16(MapCountOf(colors, kind)));
        UpDownSetPos(spinner, Clamp16(MapIndexOf(colors, kind) + 1));
        DialogControl(this, MapNumberId).Enable(true);
        DialogControl(this, MapSpinnerId).Enable(true);
    }
    InvalidatePreview();
}

void MainWindow::ApplyMapNumber() {
    // Back from the shown number to the index counted from 0: 3 selects map 2.
    const int n = static_cast<int>(DialogControl(this, MapNumberId).GetInt()) - 1;
    ChooseMap(Desktop().colors, CheckedPaletteKind(), n);
    InvalidatePreview();
}

void MainWindow::ChooseBackgroundColor() {
    PaletteChoice& colors = Desktop().colors;
    // A cancelled colour dialog returns no value and leaves the background as it was.
    if (const std::optional<ColorRef> color = ChooseColor(hwnd, BackgroundColorRef(colors)))
        ChooseBackgroundColorRef(colors, *color);
    InvalidatePreview();
}

}  // namespace kq
