#include "cli/export_batch.h"

#include "platform/fault_text.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/locator.h"
#include "archive/name_search.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "export/export_directions.h"
#include "export/cof_export_source.h"
#include "export/dc6_export_source.h"
#include "export/dcc_export_source.h"
#include "export/export_driver.h"
#include "export/export_frames.h"
#include "export/picture_export_sources.h"
#include "export/png_exporters.h"
#include "platform/ascii_case.h"
#include "platform/fault_text.h"
#include "platform/fault.h"
#include "platform/message_box.h"
#include "ui/fault_box.h"
#include "sprites/color_maps.h"
#include "sprites/palette_files.h"
#include "viewers/file_formats.h"
#include "sprites/cof_component_files.h"
#include "sprites/cof_file.h"

namespace kq::cli {

namespace {

// What one task reported, kept until its turn to be printed.
struct TaskLog {
    std::string text;
    int errors = 0;
};

thread_local TaskLog* CurrentLog = nullptr;

// Messages of a task go to its log; others print as the command-line
// service does.
class BatchMessages final : public MessageBoxService {
public:
    MessageResult Show(const MessageBoxRequest& request) override {
        if (!CurrentLog) return fallback_.Show(request);
        // Success notices ("Conversion Complete") are the exit status's job.
        const bool error = request.caption == "Error" || request.icon == MessageIcon::Error;
        if (!error && request.icon != MessageIcon::Warning) return FirstButton(request.buttons);
        CurrentLog->text += request.caption + ": " + request.text + "\n";
        if (error) ++CurrentLog->errors;
        return FirstButton(request.buttons);
    }

private:
    StderrMessageBoxService fallback_;
};



// Every direction asked for, each into its own writer (or all in one sheet);
// `select` makes display direction d current and answers the direction
// value the source's operations take.
bool ExportDirections(ExportSource& source, const ExportTask& task, const ExportRequest& request,
                      const std::vector<int>& directions, const std::function<int(int)>& select) {
    const DirectionsRequest asked{request.options, request.sheet, request.widthGiven, request.heightGiven};
    return kq::ExportDirections(source, task.extension, task.target, asked, directions, select, BackgroundIndex);
}

bool ExportCof(const ExportTask& task, std::span<const std::uint8_t> bytes, const ExportRequest& request,
               const std::vector<std::string>& names) {
    CofFile cof(task.name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The first variant found of each component, as quillet cof draws it.
    const CofComponentFiles files = FindCofComponentFiles(cof, names);
    CofVariants variants;
    for (int k = 0; k < CofComponentCount; ++k)
        variants[k] = files.variants[k].empty() ? std::string(NoVariant) : files.variants[k][0];
    for (const std::string& choice : request.variants)
        variants[ComponentOfCode(std::string_view(choice).substr(0, 2))] = choice.substr(3);
    cof.LoadComponents(variants);
    if ((CurrentLog && CurrentLog->errors > 0) || !cof.Composable()) return false;
    // Nothing to draw is no picture to write.
    if (const auto none = NoComponentFault(cof)) {
        ShowMessage(DescribeFault(*none), "Error");
        return false;
    }
    std::vector<int> directions;
    if (request.allDirections)
        for (int d = 0; d < cof.GetDirectionCount(); ++d) directions.push_back(d);
    else if (request.direction < cof.GetDirectionCount())
        directions.push_back(request.direction);
    if (directions.empty()) {
        ShowMessage(task.name + " has no direction " + std::to_string(request.direction), "Error");
        return false;
    }
    if (!MakeExporter(task.extension, request.sheet)) {
        ShowMessage("Unknown Format: " + task.target, "Error");
        return false;
    }
    CofExportSource source(&cof, CurrentPalette);
    return ExportDirections(source, task, request, directions, [](int d) { return d; });
}

// Every direction asked for of a decoded sprite, or its own format when the
// target asks for it; `select` as ExportDirections takes it.
bool ExportSpriteSource(const ExportTask& task, const ExportRequest& request, ExportSource& source, int count,
                        const std::function<int(int)>& select) {
    // A damaged sprite is reported and not written, even where the decoder
    // could still show some of it.
    if (CurrentLog && CurrentLog->errors > 0) return false;
    std::vector<int> directions;
    if (request.allDirections)
        for (int d = 0; d < count; ++d) directions.push_back(d);
    else if (request.direction < count)
        directions.push_back(request.direction);
    if (directions.empty()) {
        ShowMessage(count == 0 ? task.name + " has no directions"
                               : task.name + " has no direction " + std::to_string(request.direction) + " (it has " +
                                     std::to_string(count) + ")",
                    "Error");
        return false;
    }

    select(directions.front());
    if (source.SaveNative(task.target.c_str(), task.extension.c_str())) return true;
    if (!MakeExporter(task.extension, request.sheet)) {
        ShowMessage("Unknown Format: " + task.target, "Error");
        return false;
    }
    return ExportDirections(source, task, request, directions, select);
}

}  // namespace

bool HasWildcard(std::string_view pattern) { return IsWildcardPattern(pattern); }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    return MatchesFoldedWildcard(FoldName(pattern), FoldName(name));
}

bool ExportSprite(const ExportTask& task, std::span<const std::uint8_t> bytes, const ExportRequest& request,
                  const std::vector<std::string>& cofNames) {
    const FileFormat* format = FormatOfName(task.name);
    if (!format || !format->exported) {
        ShowMessage(task.name + " is no DC6, DCC, COF, PCX or BMP file", "Error");
        return false;
    }
    // Told from the first bytes before anything decodes them, as the sprite
    // commands and the desktop do.
    if (!AcceptAs(format->kind, task.name, bytes)) {
        ShowMessage(task.name + " is not a " + format->name + " file", "Error");
        return false;
    }
    if (format->kind == FileKind::Cof) return ExportCof(task, bytes, request, cofNames);
    if (format->kind == FileKind::Dc6) {
        const Dc6File dc6(bytes, task.name);
        Dc6ExportSource source(&dc6, CurrentPalette);
        return ExportSpriteSource(task, request, source, dc6.GetDirectionCount(), [&](int d) {
            source.SetDirection(d);
            return d;
        });
    }
    if (format->kind == FileKind::Dcc) {
        DccFile dcc(task.name, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        DccExportSource source(&dcc, CurrentPalette);
        return ExportSpriteSource(task, request, source, dcc.GetDirectionCount(), [&](int d) {
            source.SetDirection(d, 0);
            return source.Slot();
        });
    }
    // PCX and BMP check their own headers as they are read.
    if (format->kind == FileKind::Pcx) {
        const PcxImage pcx(bytes, task.name);
        if (pcx.Problem()) ShowFault(*pcx.Problem());
        PcxExportSource source(&pcx, CurrentPalette);
        return ExportSpriteSource(task, request, source, 1, [](int d) { return d; });
    }
    const BmpImage bmp(bytes, task.name);
    if (bmp.Problem()) ShowFault(*bmp.Problem());
    BmpExportSource source(&bmp, CurrentPalette);
    return ExportSpriteSource(task, request, source, 1, [](int d) { return d; });
}

int RunExportBatch(const std::vector<ExportTask>& tasks, const ExportRequest& request, const OpenedArchive* archive,
                   bool game, const std::vector<std::string>& cofNames, int jobs, bool progress) {
    BatchMessages messages;
    MessageBoxService* previousService = &CurrentMessageBoxService();
    SetMessageBoxService(&messages);

    std::vector<TaskLog> logs(tasks.size());
    std::vector<int> results(tasks.size(), -1);  // -1 running, 0 failed, 1 written
    std::vector<char> missingFiles(tasks.size(), 0);
    std::mutex lock;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            CurrentLog = &logs[i];
            CountedVector<std::uint8_t> bytes;
            bool read = true;
            bool missing = false;
            {
                // Archives are read by every worker at once.
                if (archive) {
                    const OpenedArchive::ReadResult r = archive->Read(tasks[i].name, bytes);
                    missing = r == OpenedArchive::ReadResult::NotInArchive;
                    if (missing) logs[i].text += "Error: not in " + archive->Path() + "\n";
                    read = r == OpenedArchive::ReadResult::Ok;
                } else if (game) {
                    read = GameFileExists(tasks[i].name, AnySlot, 0) == 1;
                    missing = !read;
                    if (missing) logs[i].text += "Error: not in the game's archives\n";
                    const LoadedFile file = read ? ReadGameFile(tasks[i].name) : LoadedFile{};
                    read = read && file;
                    bytes.assign(file.Bytes().begin(), file.Bytes().end());
                } else {
                    SourceArgs local;
                    local.names.push_back(tasks[i].name);
                    std::string name;
                    const int status = ReadSprite("export", local, bytes, name);
                    missing = status == StatusNotInArchive;
                    read = status == StatusOk;
                }
            }
            const bool ok = read && ExportSprite(tasks[i], bytes, request, cofNames) && logs[i].errors == 0;
            CurrentLog = nullptr;
            const std::lock_guard<std::mutex> guard(lock);
            results[i] = ok ? 1 : 0;
            missingFiles[i] = missing;
            done.notify_all();
        }
    };
    const int threads = std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(tasks.size(), 1)));
    std::vector<std::thread> pool;
    if (threads > 1)
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    if (threads == 1) work();

    int status = StatusOk;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        {
            std::unique_lock<std::mutex> guard(lock);
            done.wait(guard, [&] { return results[i] >= 0 || threads == 1; });
        }
        if (progress) std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", i + 1, tasks.size(), tasks[i].name.c_str());
        if (!logs[i].text.empty() || results[i] == 0) {
            if (progress) std::fputs("\r\033[K", stderr);
            std::size_t start = 0;
            const std::string& text = logs[i].text;
            while (start < text.size()) {
                const std::size_t end = text.find('\n', start);
                std::fprintf(stderr, "quillet export: %s: %s\n", tasks[i].name.c_str(),
                             text.substr(start, end - start).c_str());
                start = end + 1;
            }
        }
        if (results[i] == 0) {
            std::fprintf(stderr, "quillet export: %s was not exported\n", tasks[i].name.c_str());
            // A batch says 1 for any failure; one file, as every command: 1
            // when it is missing, 2 when it is damaged or not written.
            const int failure = tasks.size() > 1 || missingFiles[i] ? StatusNotInArchive : StatusFailed;
            status = std::max(status, failure);
        }
    }
    if (progress) std::fputs("\r\033[K", stderr);
    for (std::thread& t : pool) t.join();

    SetMessageBoxService(previousService);
    return status;
}

}  // namespace kq::cli
