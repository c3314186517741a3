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

#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "archive/name_search.h"
#include "cli/fault_report.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "cli/sprite_kind.h"
#include "gamefiles/locator_file_source.h"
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
#include "sprites/color_maps.h"
#include "sprites/palette_files.h"
#include "viewers/file_formats.h"
#include "sprites/cof_component_files.h"
#include "sprites/cof_file.h"

namespace kq::cli {

namespace {

// What one task found wrong, kept until its turn to be printed: the faults
// it counts, and the text of any message box its code still showed (said
// only when the task failed without a fault of its own).
struct TaskLog {
    FaultList faults;
    std::vector<std::string> shown;
};

// Points at the log of the task this thread is working on, and is null between tasks and on
// threads that run none. Code that tests it for null can therefore also run outside a batch.
thread_local TaskLog* CurrentLog = nullptr;

// Message boxes of a task are kept in its log, never counted; others print
// as the command-line service does.
class BatchMessages final : public MessageBoxService {
public:
    MessageResult Show(const MessageBoxRequest& request) override {
        if (!CurrentLog) return fallback_.Show(request);
        CurrentLog->shown.push_back(request.text);
        return FirstButton(request.buttons);
    }

private:
    StderrMessageBoxService fallback_;
};

bool HasError(const FaultList& faults) {
    return std::any_of(faults.begin(), faults.end(),
                       [](const Fault& f) { return f.severity == FaultSeverity::Error; });
}

// Every direction asked for, each into its own writer (or all in one sheet);
// `select` makes display direction d current and answers the direction
// value the source's operations take.
bool ExportDirections(ExportSource& source, const ExportTask& task, const ExportRequest& request, int background,
                      const std::vector<int>& directions, const std::function<int(int)>& select, FaultList& faults,
                      FileBatchPart* files) {
    const DirectionsRequest asked{request.options, request.sheet, request.widthGiven, request.heightGiven};
    return kq::ExportDirections(source, task.extension, task.target, asked, directions, select, background,
                                &faults, files);
}

bool ExportCof(const ExportTask& task, std::span<const std::uint8_t> bytes, const ExportRequest& request,
               const DrawingColors& colors, const std::vector<std::string>& names, FaultList& faults,
               FileBatchPart* written) {
    CofFile cof(task.name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // A COF that cannot be composed is not written; damage it composes
    // beside is a warning.
    for (Fault fault : cof.Faults()) {
        if (cof.Composable()) fault.severity = FaultSeverity::Warning;
        faults.push_back(std::move(fault));
    }
    if (!cof.Composable()) return false;
    // The first variant found of each component, as quillet cof draws it.
    const CofComponentFiles files = FindCofComponentFiles(cof, names);
    CofVariants variants;
    for (int k = 0; k < CofComponentCount; ++k)
        variants[k] = files.variants[k].empty() ? std::string(NoVariant) : files.variants[k][0];
    for (const std::string& choice : request.variants)
        variants[ComponentOfCode(std::string_view(choice).substr(0, 2))] = choice.substr(3);
    FaultList archiveFaults;
    FaultList componentFaults = cof.LoadComponents(variants, LocatorFileSource(&archiveFaults));
    archiveFaults.insert(archiveFaults.end(), componentFaults.begin(), componentFaults.end());
    for (Fault& fault : archiveFaults) fault.severity = FaultSeverity::Warning;
    faults.insert(faults.end(), archiveFaults.begin(), archiveFaults.end());
    // Nothing to draw is no picture to write.
    if (auto none = NoComponentFault(cof)) {
        faults.push_back(std::move(*none));
        return false;
    }
    std::vector<int> directions;
    if (request.allDirections)
        for (int d = 0; d < cof.GetDirectionCount(); ++d) directions.push_back(d);
    else if (request.direction < cof.GetDirectionCount())
        directions.push_back(request.direction);
    if (directions.empty()) {
        faults.push_back(Fault{FaultKind::BadInput, "", task.name, "it has no direction " + std::to_string(request.direction)});
        return false;
    }
    if (!MakeExporter(task.extension, request.sheet)) {
        faults.push_back(Fault{FaultKind::BadInput, "", task.target, "no export writes this kind of file"});
        return false;
    }
    CofExportSource source(&cof, colors);
    return ExportDirections(source, task, request, colors.background, directions, [](int d) { return d; }, faults,
                            written);
}

// Every direction asked for of a decoded sprite, or its own format when the
// target asks for it; `select` as ExportDirections takes it.
bool ExportSpriteSource(const ExportTask& task, const ExportRequest& request, ExportSource& source, int count,
                        int background, const std::function<int(int)>& select, FaultList& faults,
                        FileBatchPart* files) {
    std::vector<int> directions;
    if (request.allDirections)
        for (int d = 0; d < count; ++d) directions.push_back(d);
    else if (request.direction < count)
        directions.push_back(request.direction);
    if (directions.empty()) {
        faults.push_back(Fault{FaultKind::BadInput, "", task.name,
                               count == 0 ? std::string("it has no directions")
                                          : "it has no direction " + std::to_string(request.direction) + " (it has " +
                                                std::to_string(count) + ")"});
        return false;
    }

    select(directions.front());
    if (source.SavesNatively(task.extension)) {
        kq::Status saved = source.SaveNative(task.target.c_str(), task.extension.c_str());
        if (!saved) faults.push_back(std::move(saved.error()));
        return saved.has_value();
    }
    if (!MakeExporter(task.extension, request.sheet)) {
        faults.push_back(Fault{FaultKind::BadInput, "", task.target, "no export writes this kind of file"});
        return false;
    }
    return ExportDirections(source, task, request, background, directions, select, faults, files);
}

// A damaged sprite or picture is reported and not written, even where its
// decoder could still show some of it; one drawn whole, if partly cut short,
// is written beside a warning.
bool KeepFault(std::optional<Fault> fault, FaultList& faults) {
    if (!fault) return true;
    fault->severity = fault->message == FaultMessage::DrawnInPart ? FaultSeverity::Warning : FaultSeverity::Error;
    faults.push_back(std::move(*fault));
    return faults.back().severity != FaultSeverity::Error;
}

}  // namespace

bool HasWildcard(std::string_view pattern) { return IsWildcardPattern(pattern); }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    return MatchesFoldedWildcard(FoldName(pattern), FoldName(name));
}

bool ExportSprite(const ExportTask& task, std::span<const std::uint8_t> bytes, const ExportRequest& request,
                  const PaletteChoice& colors, const std::vector<std::string>& cofNames, FaultList& faults,
                  FileBatchPart* files) {
    const FileFormat* format = FormatOfName(task.name);
    if (!format || !format->exported) {
        faults.push_back(Fault{FaultKind::NotThisKind, "", task.name,
                               "its name ends in none of .dc6, .dcc, .cof, .pcx and .bmp"});
        return false;
    }
    // Told from the first bytes before anything decodes them, as the sprite
    // commands and the desktop do.
    if (format->kind == FileKind::Dc6 || format->kind == FileKind::Dcc) {
        const SpriteKind kind = format->kind == FileKind::Dc6 ? SpriteKind::Dc6 : SpriteKind::Dcc;
        if (!IsOfKind(kind, bytes)) {
            faults.push_back(OtherKindFault(kind, task.name));
            return false;
        }
    } else if (kq::Status accepted = AcceptAs(format->kind, task.name, bytes); !accepted) {
        faults.push_back(accepted.error());
        return false;
    }
    if (format->kind == FileKind::Cof) return ExportCof(task, bytes, request, ColorsOf(colors), cofNames, faults, files);
    if (format->kind == FileKind::Dc6) {
        const Dc6File dc6(bytes, task.name);
        if (!KeepFault(dc6.FileFault(), faults)) return false;
        Dc6ExportSource source(&dc6, ColorsOf(colors));
        return ExportSpriteSource(
            task, request, source, dc6.GetDirectionCount(), colors.background,
            [&](int d) {
                source.SetDirection(d);
                return d;
            },
            faults, files);
    }
    if (format->kind == FileKind::Dcc) {
        DccFile dcc(task.name, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        if (!dcc.Damage().empty()) {
            faults.push_back(Fault{FaultKind::Damaged, "DCC", task.name, dcc.Damage()});
            return false;
        }
        // A direction found damaged as it is decoded fails the file.
        DccExportSource source(&dcc, ColorsOf(colors));
        return ExportSpriteSource(
            task, request, source, dcc.GetDirectionCount(), colors.background,
            [&](int d) {
                if (DccDecodeNotes notes = source.SetDirection(d, 0); notes.fault) faults.push_back(*notes.fault);
                return source.Slot();
            },
            faults, files);
    }
    // PCX and BMP check their own headers as they are read.
    if (format->kind == FileKind::Pcx) {
        const PcxImage pcx(bytes, task.name);
        if (!KeepFault(pcx.Problem(), faults)) return false;
        PcxExportSource source(&pcx, colors.palette.get());
        return ExportSpriteSource(task, request, source, 1, colors.background, [](int d) { return d; }, faults, files);
    }
    const BmpImage bmp(bytes, task.name);
    if (!KeepFault(bmp.Problem(), faults)) return false;
    BmpExportSource source(&bmp, colors.palette.get());
    return ExportSpriteSource(task, request, source, 1, colors.background, [](int d) { return d; }, faults, files);
}

int RunExportBatch(const std::vector<ExportTask>& tasks, const ExportRequest& request, const PaletteChoice& colors,
                   const OpenedArchive* archive, bool game, const std::vector<std::string>& cofNames, int jobs,
                   bool progress, FileBatch& files) {
    BatchMessages messages;
    MessageBoxService* previousService = &CurrentMessageBoxService();
    SetMessageBoxService(&messages);

    std::vector<TaskLog> logs(tasks.size());
    std::vector<int> results(tasks.size(), -1);  // -1 running, 0 failed, 1 written
    std::vector<char> missingFiles(tasks.size(), 0);
    std::mutex lock;
    std::condition_variable done;
    // Under `lock`: the task the printing waits for, and how many tasks had
    // finished then and have now. The printing is woken once a few dozen
    // tasks are done, not for every one (each wake costs both threads a trip
    // through the system), at every task only while it shows progress.
    std::size_t awaitedTask = tasks.size();
    std::size_t finished = 0;
    std::size_t finishedAtWait = 0;
    constexpr std::size_t WakeEvery = 64;
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        // The worker's files wait in the run's batch, handed to it a few
        // hundred at a time between tasks (the batch's lists are shared by
        // all workers); a task that failed takes back all of its own.
        FileBatchPart part(files);
        constexpr std::size_t HandOverEvery = 256;
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            CurrentLog = &logs[i];
            CountedVector<std::uint8_t> bytes;
            bool read = true;
            bool missing = false;
            {
                // Archives are read by every worker at once.
                if (archive) {
                    const OpenedArchive::ReadResult r = archive->Read(tasks[i].name, bytes, &logs[i].faults);
                    missing = r == OpenedArchive::ReadResult::NotInArchive;
                    if (missing)
                        logs[i].faults.push_back(Fault{FaultKind::NotFound, "", tasks[i].name, "in " + archive->Path()});
                    read = r == OpenedArchive::ReadResult::Ok;
                } else if (game) {
                    read = GameFileExists(tasks[i].name, AnySlot, 0) == 1;
                    missing = !read;
                    if (missing)
                        logs[i].faults.push_back(
                            Fault{FaultKind::NotFound, "", tasks[i].name, "in the game's archives"});
                    auto file = read ? LocatorFileSource(&logs[i].faults).Fetch(tasks[i].name)
                                     : Result<std::vector<std::uint8_t>>(Fault{});
                    read = read && file;
                    if (file) bytes.assign(file->begin(), file->end());
                } else {
                    SourceArgs local;
                    local.names.push_back(tasks[i].name);
                    std::string name;
                    const int status = ReadSprite("export", local, bytes, name);
                    missing = status == StatusNotInArchive;
                    read = status == StatusOk;
                }
            }
            const std::size_t mark = part.Mark();
            const bool ok = read && ExportSprite(tasks[i], bytes, request, colors, cofNames, logs[i].faults, &part) &&
                            !HasError(logs[i].faults);
            if (!ok) part.DropSince(mark);
            if (part.Held() >= HandOverEvery) part.HandOver();
            CurrentLog = nullptr;
            bool wake = false;
            {
                const std::lock_guard<std::mutex> guard(lock);
                results[i] = ok ? 1 : 0;
                missingFiles[i] = missing;
                ++finished;
                wake = awaitedTask < tasks.size() && results[awaitedTask] >= 0 &&
                       (progress || finished - finishedAtWait >= WakeEvery || finished == tasks.size());
            }
            if (wake) done.notify_one();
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
            if (results[i] < 0 && threads > 1) {
                awaitedTask = i;
                finishedAtWait = finished;
                done.wait(guard, [&] { return results[i] >= 0; });
                awaitedTask = tasks.size();
            }
        }
        if (progress) std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", i + 1, tasks.size(), tasks[i].name.c_str());
        TaskLog& log = logs[i];
        // A failure said by no fault of its own: what its code showed, else
        // that it was not exported.
        if (results[i] == 0 && !HasError(log.faults)) {
            for (const std::string& text : log.shown)
                log.faults.push_back(Fault{FaultKind::BadInput, "", tasks[i].name, text});
            if (log.shown.empty())
                log.faults.push_back(Fault{FaultKind::BadInput, "", tasks[i].name, "it was not exported"});
        }
        if (results[i] == 0) {
            // Said once: the first error says that nothing was written.
            for (Fault& fault : log.faults)
                if (fault.severity == FaultSeverity::Error) {
                    fault.detail += fault.detail.empty() ? "not exported" : "; not exported";
                    break;
                }
        }
        if (!log.faults.empty()) {
            if (progress) std::fputs("\r\033[K", stderr);
            ReportFaults("export", log.faults);
        }
        if (results[i] == 0) {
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
