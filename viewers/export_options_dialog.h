#pragma once
// The "Export Options" dialog (template 1640): the picture size, the
// rendering choices and the frame delay of an export.
#include <string_view>

#include "export/exporter.h"
#include "ui/dialog_window.h"

namespace kq {

inline constexpr int ExportOptionsTemplate = 1640;
inline constexpr int ExportTransparentId = 1060;
inline constexpr int ExportWidthId = 1097;
inline constexpr int ExportHeightId = 1098;
inline constexpr int ExportOptimizePaletteId = 1099;
inline constexpr int ExportEnabledId = 1100;
inline constexpr int ExportDelayId = 1103;
inline constexpr int ExportScaleId = 1104;
inline constexpr int ExportBoundingBoxId = 1105;
inline constexpr int ExportFullSizeId = 1110;
inline constexpr int ExportAllDirectionsId = 1111;
inline constexpr int ExportAsPagesId = 1112;

void RegisterExportOptionsTemplate();

class ExportOptionsDialog : public DialogWindow {
public:
    ExportOptionsDialog(const char* caption, ExportOptions& options);
    void OnInitDialog() override;
    void OnOK() override;

    ExportOptions& options;
};

// Runs the dialog modally over the desktop: 1 when closed with "Ok" (the
// options then hold what it shows), else the options stay untouched.
int ShowExportOptions(const char* caption, ExportOptions& options);

}  // namespace kq
