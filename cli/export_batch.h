#pragma once
// The work of quillet export: one sprite exported as "Save As" would export
// it, and a batch of them on several threads with their messages printed in
// name order.
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/exporter.h"
#include "platform/file_batch.h"
#include "platform/memory.h"
#include "sprites/palette_choice.h"

namespace kq::cli {

class OpenedArchive;

struct ExportRequest {
    ExportOptions options;
    int direction = 0;  // display direction
    bool allDirections = false;
    bool sheet = false;
    bool widthGiven = false;   // else the bounding box's width
    bool heightGiven = false;  // else its height
    // COF components: "CC=VARIANT" choices over the first variant found.
    std::vector<std::string> variants;
};

struct ExportTask {
    std::string name;       // game path in the archive, or the local file
    std::string target;     // local path whose extension picks the format
    std::string extension;  // of the target, upper case
};

bool HasWildcard(std::string_view pattern);
// '*' any run of characters, '?' one; letters without regard to case, and
// '\' and '/' alike.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Exports one sprite's or COF's bytes (its kind from the name's extension).
// What goes wrong is added to `faults`; a sprite its decoder finds damaged is
// not written. True when every file was written.
// A COF's components are found among `cofNames` (the first variant of each).
// Safe to call from several threads at once.
// Drawn with the colours the command chose (`colors`, read only).
// Its files go into `files` when given (its batch is the caller's to
// finish), else into a batch of their own.
bool ExportSprite(const ExportTask& task, std::span<const std::uint8_t> bytes, const ExportRequest& request,
                  const PaletteChoice& colors, const std::vector<std::string>& cofNames, FaultList& faults,
                  FileBatchPart* files = nullptr);

// Every task on `jobs` threads, in the colours given; the files
// are read one at a time from the archive, from the game's archives (and the
// mod folder when local files are on) with `game`, else from local files.
// Each task's messages and failure go to stderr in task order, progress too
// when asked. 0 when every task was written; with several tasks 1 when any
// failed; with one, 1 when its file is missing and 2 when it failed else.
// Every file of the run goes into `files`: none takes its name before the
// caller finishes that batch (one sync for the whole run); a task that
// fails keeps none of its files.
int RunExportBatch(const std::vector<ExportTask>& tasks, const ExportRequest& request, const PaletteChoice& colors,
                   const OpenedArchive* archive, bool game, const std::vector<std::string>& cofNames, int jobs,
                   bool progress, FileBatch& files);

}  // namespace kq::cli
