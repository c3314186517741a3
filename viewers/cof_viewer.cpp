/*
 * Composes a creature from a COF and the component files that match it, and lets two combo boxes
 * in the main window swap its parts. Construction loads the COF, gathers a variant list per
 * component, settles a choice for each and loads the chosen files; a COF that cannot be composed
 * stops after the first step. Later selections go through OnCommand to ChooseVariant, which loads
 * the components again and repaints. The choices live in process-wide arrays, which each new
 * viewer fits to its own lists. Bounds and frame drawing are passed on to an export source made
 * for each call.
 */
#include "viewers/cof_viewer.h"

#include <algorithm>

#include "gamefiles/locator.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "sprites/cof_component_files.h"
#include "ui/dialog_window.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "gamefiles/locator_file_source.h"
#include "viewers/view_state.h"

namespace kq {

std::array<std::uint8_t, CofComponentCount> ComponentVariantChoice{};
CofVariants ComponentVariants = StartingCofVariants();

namespace {

// Without CBS_SORT the entries stay in the order they were added, so a selected index serves
// directly as component number or as index into the variant list.
constexpr std::uint32_t SelectorStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_SIMPLE;
// Where the selectors stand while the main window has its template's size.
constexpr Rect ComponentSelectorPlace{350, 40, 474, 189};
constexpr Rect VariantSelectorPlace{480, 40, 599, 189};
// The texts that change with the component and the variant.
constexpr Rect ComponentTextArea{320, 100, 900, 300};
constexpr Rect HeaderTextArea{20, 20, 300, 220};

}  // namespace

// The position is counted in 256ths of a frame and wrapped at the length of the cycle. With speed
// 256, 8 frames and t = 400, step is 400 * 256 / 40 = 2560, 2560 % 2048 = 512, and 512 / 256 gives
// frame 2.
int CofAnimationFrame(std::uint32_t t, int speed, int frames) {
    if (frames <= 0) return 0;
    const std::uint32_t step = t * static_cast<std::uint32_t>(speed) / 40;
    return static_cast<int>((step % (static_cast<std::uint32_t>(frames) * 256)) / 256);
}

CofViewer::CofViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    // Index 0 of every list is the "None" entry, and found variants are added behind it. No list
    // is ever empty, so size() - 1 in SetUpSelectors cannot wrap.
    for (std::vector<std::string>& list : variantLists_) list.assign(1, std::string(NoVariant));
    const std::uint32_t size = fileBytes && fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0;
    resource.reset(new CofFile(filePath, fileBytes, size));
    ShowFaults(resource->Faults());
    if (resource) SetUpSelectors();
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_ENABLED);
    busy = 0;
}

CofViewer::~CofViewer() {
    busy = 1;
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
    if (componentSelector_) DestroyWindow(componentSelector_);
    if (variantSelector_) DestroyWindow(variantSelector_);
    ListResetContent(MainControl(DetailListId));
    resource.reset();
    busy = 0;
}

const std::vector<std::string>& CofViewer::VariantList(int component) const {
    return variantLists_[static_cast<std::size_t>(std::clamp(component, 0, CofComponentCount - 1))];
}

void CofViewer::SetUpSelectors() {
    // Cleared before the test below, so a COF that cannot be composed does not keep paths listed
    // earlier.
    ListResetContent(MainControl(DetailListId));
    if (!resource->Composable()) return;
    if (mainWindow) {
        componentSelector_ = CreateWindowEx(0, ComboBoxClass, "LAYER", SelectorStyle, ComponentSelectorPlace.left,
                                            ComponentSelectorPlace.top, 125, 150, mainWindow->hwnd, 0,
                                            ComponentSelectorId);
        variantSelector_ = CreateWindowEx(0, ComboBoxClass, "LAYER", SelectorStyle, VariantSelectorPlace.left,
                                          VariantSelectorPlace.top, 120, 150, mainWindow->hwnd, 0, VariantSelectorId);
        PlaceSelectors();
        for (int k = 0; k < CofComponentCount; ++k) ListAddString(componentSelector_, ComponentCode(k));
    }
    // The lists must be complete before the loop below fits the choices to them.
    FindComponentFiles();
    for (int k = 0; k < CofComponentCount; ++k) {
        std::uint8_t& choice = ComponentVariantChoice[k];
        // A choice of 0, whether never set or "None" picked in an earlier viewer, starts again at
        // the first real variant. The limit below then applies: with only "None" in the list 1
        // falls back to 0, and a kept choice of 5 in a list of 3 becomes 2.
        if (choice == 0) choice = 1;
        const std::vector<std::string>& list = variantLists_[k];
        if (choice >= list.size()) choice = static_cast<std::uint8_t>(list.size() - 1);
        ComponentVariants[k] = list[choice];
    }
    // Needs the settled choices, since it selects the component's current one in the variant
    // selector.
    ShowVariantsOf(0);
    ListSetCurSel(componentSelector_, 0);
    ShowFaults(resource->LoadComponents(ComponentVariants, LocatorFileSource()));
    unusedComponents_ = false;
    for (int k = 0; k < CofComponentCount; ++k)
        if (!resource->ComponentUsed(k) && variantLists_[k].size() > 1) unusedComponents_ = true;
}

// The component files among the names the file list knows.
void CofViewer::FindComponentFiles() {
    const Hwnd names = MainControl(HiddenFileListId);
    const std::string prefix = CofComponentPrefix(*resource);
    // The list is sorted without regard to case, so the token's files lie
    // together from the first of them.
    std::vector<std::string> candidates;
    // Starts at the first name with the prefix and stops at the first one without it; a result
    // below 0 means no match, and the candidates stay empty.
    for (int i = ListFindString(names, -1, prefix); i >= 0 && i < ListGetCount(names); ++i) {
        std::optional<std::string> name = ListGetText(names, i);
        if (!name || name->size() < prefix.size() || !EqualNoCase(std::string_view(*name).substr(0, prefix.size()), prefix))
            break;
        candidates.push_back(std::move(*name));
    }
    const CofComponentFiles found = FindCofComponentFiles(*resource, candidates);
    for (int k = 0; k < CofComponentCount; ++k)
        variantLists_[k].insert(variantLists_[k].end(), found.variants[k].begin(), found.variants[k].end());
    // SaveRelatedFiles later takes the files to copy from the detail list, so these lines are its
    // input as well as a display.
    for (const std::string& path : found.paths) AddDetailLine(path);
}

// In the information pane wherever a larger window has moved it.
void CofViewer::PlaceSelectors() {
    for (const auto& [selector, place] : {std::pair{componentSelector_, ComponentSelectorPlace},
                                          std::pair{variantSelector_, VariantSelectorPlace}}) {
        // The selectors are 0 when there is no main window or the COF cannot be composed.
        if (!selector) continue;
        const Point shift = PaneShift(place.left, place.top);
        const Rect now = GetWindowRect(selector);
        // Paint calls this each time, so a selector already in its place is left alone.
        if (now.left != place.left + shift.x || now.top != place.top + shift.y)
            MoveWindow(selector, place.left + shift.x, place.top + shift.y, RectWidth(place), RectHeight(place), false);
    }
}

// With no selection, or one out of range, the answer is component 0, so callers can index the
// per-component arrays without a test of their own.
int CofViewer::SelectedComponent() const {
    const int k = ListGetCurSel(componentSelector_);
    return k >= 0 && k < CofComponentCount ? k : 0;
}

void CofViewer::ShowVariantsOf(int component) {
    ListResetContent(variantSelector_);
    for (const std::string& variant : VariantList(component)) ListAddString(variantSelector_, variant);
    ListSetCurSel(variantSelector_, ComponentVariantChoice[component]);
}

// Stores the choice, loads the components again, sets the direction again and only then repaints,
// so that the paint already shows the new variant.
void CofViewer::ChooseVariant() {
    const int k = SelectedComponent();
    const int choice = ListGetCurSel(variantSelector_);
    const std::vector<std::string>& list = variantLists_[k];
    // No selection gives a negative index; the stored choice and the loaded components then stay
    // as they are.
    if (choice < 0 || static_cast<std::size_t>(choice) >= list.size()) return;
    ComponentVariantChoice[k] = static_cast<std::uint8_t>(choice);
    // "None" names no file: the component is left out.
    ComponentVariants[k] = list[choice];
    ShowFaults(resource->LoadComponents(ComponentVariants, LocatorFileSource()));
    // The components have just been loaded anew, so the direction is set again with reload 1
    // although its number may be unchanged.
    SetDirection(ListGetCurSel(MainControl(DirectionListId)), 1);
    if (!mainWindow) return;
    Rect preview;
    GetPreviewRect(preview);
    InvalidateRect(mainWindow->hwnd, &preview, false);
    InvalidateRect(mainWindow->hwnd, &ComponentTextArea, true);
    // The header area is included because the missing components warning is drawn inside it and
    // may come or go with the new variant.
    InvalidateRect(mainWindow->hwnd, &HeaderTextArea, true);
    UpdateWindow(mainWindow->hwnd);
}

void CofViewer::OnCommand(WParam wParam, LParam lParam) {
    busy = 1;
    const int id = LoWord(wParam);
    // The high word of wParam carries the notification code and the low word the control's id;
    // other notifications from the selectors change nothing here.
    const bool changed = HiWord(wParam) == CBN_SELCHANGE;
    if (resource && componentSelector_ && changed) {
        if (id == ComponentSelectorId) {
            ShowVariantsOf(SelectedComponent());
            // Picking another component alters only the text about it; the composed picture stays
            // the same until a variant is chosen.
            if (mainWindow) InvalidateRect(mainWindow->hwnd, &ComponentTextArea, true);
        } else if (id == VariantSelectorId) {
            ChooseVariant();
        }
    }
    busy = 0;
    // The base class gets every command, including those of the two selectors, after busy is
    // cleared.
    Viewer::OnCommand(wParam, lParam);
}

void CofViewer::SaveRelatedFiles(int archiveSlot) {
    const Hwnd details = MainControl(DetailListId);
    if (ShowMessage("Do you want to save the related.DCC files to disk also ?", "Notice", MessageIcon::Question,
                    MessageButtons::YesNo) != MessageResult::Yes)
        return;
    // The paths are those FindComponentFiles listed, for all variants found and not just the
    // chosen ones.
    for (int i = 0; i < ListGetCount(details); ++i)
        if (const std::optional<std::string> path = ListGetText(details, i)) ExtractGameFile(*path, archiveSlot);
}

int CofViewer::GetDirectionCount() { return resource ? resource->GetDirectionCount() : 0; }

int CofViewer::GetFrameCount() { return resource ? resource->GetFrameCount() : 0; }

void CofViewer::SetDirection(int displayDirection, int reload) {
    busy = 1;
    if (resource) ShowFaults(resource->SetCofDirection(displayDirection, reload));
    busy = 0;
    // Recorded even without a resource; DrawPreview passes it on with each frame.
    direction = displayDirection;
}

void CofViewer::FillFrameList() { FillFrameListKeepingSelection(); }

// The export operations are those of the COF's export source, which quillet
// export draws through too.
CofExportSource CofViewer::ExportSourceOf() { return CofExportSource(resource.get(), Colors()); }

// The source made here is gone at the end of the statement, and each getter below makes another.
// Nothing kept only inside a source carries over from ComputeBounds to the getters.
void CofViewer::ComputeBounds(int displayDirection) { ExportSourceOf().ComputeBounds(displayDirection); }

void CofViewer::DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    ExportSourceOf().DrawFrame(dc, target, displayDirection, frame, x, y);
}

int CofViewer::GetBoundsLeft() { return ExportSourceOf().GetBoundsLeft(); }
int CofViewer::GetBoundsTop() { return ExportSourceOf().GetBoundsTop(); }
int CofViewer::GetBoundsRight() { return ExportSourceOf().GetBoundsRight(); }
int CofViewer::GetBoundsBottom() { return ExportSourceOf().GetBoundsBottom(); }
int CofViewer::GetFrameLeft(int frame) { return ExportSourceOf().GetFrameLeft(frame); }
int CofViewer::GetFrameTop(int frame) { return ExportSourceOf().GetFrameTop(frame); }
int CofViewer::GetFrameRight(int frame) { return ExportSourceOf().GetFrameRight(frame); }
int CofViewer::GetFrameBottom(int frame) { return ExportSourceOf().GetFrameBottom(frame); }

}  // namespace kq
