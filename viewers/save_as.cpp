#include "viewers/save_as.h"

#include <optional>
#include <string>
#include <vector>

#include "export/export_directions.h"
#include "export/export_driver.h"
#include "export/export_frames.h"
#include "platform/message_box.h"
#include "ui/fault_box.h"
#include "viewers/export_options_dialog.h"
#include "viewers/save_path_dialog.h"

namespace kq {

namespace {

// "Conversion Complete", and where the files went.
void SayWhereItWent(const std::string& path, std::string_view extension, bool sheet) {
    ShowMessage("Conversion Complete\nThe files are in " + ExportDestination(path, extension, sheet), "Notice");
}

}  // namespace

void RunSaveAs(ExportSource& source, std::string_view filePath, const SaveAsDirections& directions, int background,
               ExportMemory* memory) {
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
    if (source.SavesNatively(extension)) {
        ShowFaultOf(source.SaveNative(path.c_str(), extension.c_str()));
        return;
    }

    const bool sheet = choice->filter == SheetFilter;
    const std::unique_ptr<Exporter> exporter = MakeExporter(extension, sheet);
    if (!exporter) {
        ShowMessage("Unknown Format", "Error");
        return;
    }
    const ExportBounds bounds = SourceBounds(source, directions.direction);
    ExportOptions options = memory && memory->options ? *memory->options : ExportOptions{};
    options.width = bounds.Width();
    options.height = bounds.Height();
    if (ShowExportOptions("Export Options", options) != 1) return;
    if (memory) memory->options = options;

    // The writers of DCC and DC6 refuse every direction alike: once is enough.
    const bool every = options.allDirections && directions.count > 1 && directions.select && extension != "DCC" &&
                       extension != "DC6";
    if (!every) {
        if (ExportFrames(source, *exporter, path, options, directions.direction, background) ==
            ExportOutcome::Written)
            SayWhereItWent(path, extension, sheet);
        return;
    }
    // Every direction, as quillet --direction all writes them; a size typed
    // in the dialog holds for all, else each takes its own box.
    DirectionsRequest request{options, sheet, options.width != bounds.Width(), options.height != bounds.Height()};
    std::vector<int> all;
    for (int d = 0; d < directions.count; ++d) all.push_back(d);
    const bool written = ExportDirections(source, extension, path, request, all, directions.select, background);
    directions.select(directions.shown);
    if (written) SayWhereItWent(path, extension, sheet);
}

}  // namespace kq
