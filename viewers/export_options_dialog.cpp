/*
 * Builds the export options dialog in code and moves values between its controls and an
 * ExportOptions object. Two tables pair control ids with member pointers, and both OnInitDialog
 * and OnOK walk them, so loading and storing cover the same fields. ShowExportOptions registers
 * the template, runs the dialog on a copy and hands the copy back only after Ok.
 */
#include "viewers/export_options_dialog.h"

#include <cstdint>
#include <utility>

#include "platform/resources.h"
#include "ui/dialog_control.h"

namespace kq {

namespace {

// The check boxes and the fields they stand for.
constexpr std::pair<int, std::int32_t ExportOptions::*> CheckBoxes[] = {
    {ExportTransparentId, &ExportOptions::transparent},
    {ExportOptimizePaletteId, &ExportOptions::optimizePalette},
    {ExportEnabledId, &ExportOptions::enabled},
    {ExportScaleId, &ExportOptions::scale},
    {ExportBoundingBoxId, &ExportOptions::showBoundingBox},
    {ExportFullSizeId, &ExportOptions::fullSizeFrames},
    {ExportAllDirectionsId, &ExportOptions::allDirections},
    {ExportAsPagesId, &ExportOptions::asPages},
};

// A new number field needs a row here and a control with the same id in the template; the loops
// then load and store it.
constexpr std::pair<int, std::int32_t ExportOptions::*> NumberEdits[] = {
    {ExportWidthId, &ExportOptions::width},
    {ExportHeightId, &ExportOptions::height},
    {ExportDelayId, &ExportOptions::delay},
};

}  // namespace

void RegisterExportOptionsTemplate() {
    // Makes repeated calls harmless: ShowExportOptions calls this each time, but the template is
    // built once.
    if (FindDialogTemplate(ExportOptionsTemplate)) return;
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    const std::uint32_t check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    // ES_NUMBER limits typing to digits, so a minus sign cannot be entered.
    const std::uint32_t number = child | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
    DialogTemplate d;
    d.id = ExportOptionsTemplate;
    d.caption = "Export Options";
    d.width = 198;
    d.height = 190;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Labels and group boxes use id -1 because no code looks them up. Optimize Palette and Enabled
    // start disabled, so the user cannot toggle them, yet their values are still loaded and stored
    // with the rest.
    d.controls = {
        {-1, ButtonClass, "Size", 7, 7, 184, 29, child | BS_GROUPBOX},
        {-1, StaticClass, "Width", 19, 18, 28, 8, child | SS_LEFT},
        {ExportWidthId, EditClass, "", 50, 16, 36, 12, number},
        {-1, StaticClass, "Height", 110, 18, 28, 8, child | SS_LEFT},
        {ExportHeightId, EditClass, "", 139, 16, 37, 12, number},
        {-1, ButtonClass, "Options", 7, 41, 184, 54, child | BS_GROUPBOX},
        {ExportTransparentId, ButtonClass, "Transparent", 21, 59, 70, 10, check},
        {ExportScaleId, ButtonClass, "Scale", 109, 59, 70, 10, check},
        {ExportAsPagesId, ButtonClass, "As Pages", 21, 78, 70, 10, check},
        {ExportOptimizePaletteId, ButtonClass, "Optimize Palette", 109, 79, 75, 10, check | WS_DISABLED},
        {-1, ButtonClass, "Animation", 7, 104, 184, 60, child | BS_GROUPBOX},
        {ExportEnabledId, ButtonClass, "Enabled", 21, 114, 60, 10, check | WS_DISABLED},
        {ExportFullSizeId, ButtonClass, "Full size frames", 90, 114, 90, 10, check},
        {ExportAllDirectionsId, ButtonClass, "All Directions", 21, 130, 80, 10, check},
        {ExportBoundingBoxId, ButtonClass, "Show Bounding Box", 21, 146, 85, 10, check},
        {-1, StaticClass, "Delay (1/100 sec):", 111, 130, 70, 8, child | SS_LEFT},
        {ExportDelayId, EditClass, "", 111, 144, 70, 12, number},
        {IDOK, ButtonClass, "Ok", 37, 169, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, ButtonClass, "Cancel", 111, 169, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
    };
    RegisterDialogTemplate(std::move(d));
}

// `options` is held by reference, so the object passed in must outlive the dialog.
ExportOptionsDialog::ExportOptionsDialog(const char* caption, ExportOptions& options_)
    : DialogWindow(nullptr, ExportOptionsTemplate, caption), options(options_) {}

void ExportOptionsDialog::OnInitDialog() {
    for (const auto& [id, field] : NumberEdits) DialogControl(this, id).SetInt(options.*field, false);
    // Any non-zero value shows as checked, and OnOK stores it back as 1: a field holding 5 comes
    // back as 1 even if the box is not touched.
    for (const auto& [id, field] : CheckBoxes) ButtonControl(this, id).SetCheck(options.*field != 0 ? 1 : 0);
}

void ExportOptionsDialog::OnOK() {
    // Takes the numbers as entered, with no range check here, so code that uses width, height or
    // delay must cope with 0.
    for (const auto& [id, field] : NumberEdits)
        options.*field = static_cast<std::int32_t>(DialogControl(this, id).GetInt());
    for (const auto& [id, field] : CheckBoxes) options.*field = ButtonControl(this, id).IsChecked() == 1 ? 1 : 0;
}

int ShowExportOptions(const char* caption, ExportOptions& options) {
    // Must come before DoModal, which needs the template to exist.
    RegisterExportOptionsTemplate();
    // The dialog works on a copy so that Cancel leaves the caller's options alone.
    ExportOptions edited = options;
    ExportOptionsDialog dialog(caption, edited);
    // Every result other than DialogEndOk counts as cancelled, and the edited copy is dropped.
    if (dialog.DoModal() != DialogEndOk) return 0;
    options = edited;
    return 1;
}

}  // namespace kq
