#include "export/export_directions.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "export/export_driver.h"
#include "export/export_frames.h"
#include "export/export_files.h"
#include "export/png_exporters.h"
#include "platform/notices.h"

namespace kq {

namespace {

ExportOptions OptionsFor(const DirectionsRequest& request, const ExportBounds& bounds) {
    ExportOptions o = request.options;
    if (!request.widthGiven) o.width = bounds.Width();
    if (!request.heightGiven) o.height = bounds.Height();
    return o;
}

}  // namespace

bool ExportDirections(ExportSource& source, std::string_view extension, const std::string& target,
                      const DirectionsRequest& request, const std::vector<int>& directions,
                      const std::function<int(int)>& select, int background, FaultList* faults,
                      FileBatchPart* files) {
    // Without a batch from the caller, one of their own: all directions made
    // durable with one sync at the end, or none of them kept.
    std::optional<FileBatch> own;
    std::optional<FileBatchPart> ownPart;
    if (!files) {
        own.emplace();
        ownPart.emplace(*own);
        files = &*ownPart;
    }
    // A direction that failed has dropped its own files; the others land.
    auto finish = [&](bool written) {
        if (!own) return written;
        ownPart->HandOver();
        if (own->Finish()) return written;
        const int error = errno;
        ReportWriteResult(WriteResult::NotWritten, error);
        if (faults) faults->push_back(Fault{FaultKind::Io, "", target, SystemErrorText(error)});
        return false;
    };
    // A writer that could not write says which file and why.
    auto outcome = [&](ExportOutcome result, const Exporter& exporter) {
        if (result == ExportOutcome::Written) return true;
        if (faults)
            faults->push_back(exporter.Failure() ? *exporter.Failure()
                                                 : Fault{FaultKind::Io, "", target, "it was not written"});
        return false;
    };
    bool written = true;
    if (request.sheet && extension == "PNG" && directions.size() > 1) {
        // One sheet: every direction in its rows, in one box around them all.
        ExportBounds all{32000, 32000, -32000, -32000};
        for (int d : directions) {
            const int dv = select(d);
            source.SetPageMode(request.options.asPages);
            const ExportBounds b = SourceBounds(source, dv);
            source.SetPageMode(0);
            all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                   std::max(all.bottom, b.bottom)};
        }
        SheetExporter sheet(static_cast<int>(directions.size()));
        sheet.WriteInto(files);
        ExportOptions o = OptionsFor(request, all);
        o.asPages = 0;  // the box covers the pages already
        for (int d : directions) {
            const int dv = select(d);
            source.SetPageMode(request.options.asPages);
            written = outcome(ExportFrames(source, sheet, target, o, dv, background, all), sheet) && written;
        }
        return finish(written);
    }
    for (int d : directions) {
        const int dv = select(d);
        const std::unique_ptr<Exporter> exporter = MakeExporter(extension, request.sheet);
        if (!exporter) return finish(false);
        exporter->WriteInto(files);
        const ExportOptions o = OptionsFor(request, SourceBounds(source, dv));
        written = outcome(ExportFrames(source, *exporter, target, o, dv, background), *exporter) && written;
    }
    return finish(written);
}

}  // namespace kq
