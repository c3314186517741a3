#include "viewers/save_as.h"

#include <optional>
#include <string>

#include "export/export_driver.h"
#include "export/export_frames.h"
#include "platform/message_box.h"
#include "viewers/export_options_dialog.h"
#include "viewers/save_path_dialog.h"

namespace kq {

void RunSaveAs(ExportSource& source, std::string_view filePath, int direction, int background) {
    struct PageModeOff {
        ExportSource& source;
        ~PageModeOff() { source.SetPageMode(0); }
    } pageModeOff{source};

    const std::optional<SaveChoice> choice = ChooseSavePath("Save As", PrepareDefaultName(filePath));
    if (!choice) return;
    const std::string& path = choice->path;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        ShowMessage("No Extention", "Export");
        return;
    }
    // The name stays as chosen (letter case matters here); only the
    // extension that picks the format is compared in upper case.
    const std::string extension = UpperExtension(path.substr(dot + 1));
    if (source.SaveNative(path.c_str(), extension.c_str())) return;

    const std::unique_ptr<Exporter> exporter = MakeExporter(extension, choice->filter == SheetFilter);
    if (!exporter) {
        ShowMessage("Unknown Format", "Error");
        return;
    }
    const ExportBounds bounds = SourceBounds(source, direction);
    ExportOptions options;
    options.width = bounds.Width();
    options.height = bounds.Height();
    if (ShowExportOptions("Export Options", options) != 1) return;
    if (ExportFrames(source, *exporter, path, options, direction, background) == ExportOutcome::Written)
        ShowMessage("Conversion Complete", "Notice");
}

}  // namespace kq
