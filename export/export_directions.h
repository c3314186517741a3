#pragma once
// Several directions of one source exported at once, as quillet export
// --direction all and "All Directions" of Save As do: each direction into
// a writer of its own (a GIF file, a folder of frames), or, for a sprite
// sheet, every direction in the rows of one sheet around one shared box.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/exporter.h"
#include "platform/file_batch.h"

namespace kq {

struct DirectionsRequest {
    ExportOptions options;
    bool sheet = false;  // "PNG" as one sprite sheet
    // Else the width (height) is that of each direction's box, or of the
    // sheet's shared box.
    bool widthGiven = false;
    bool heightGiven = false;
};

// `extension` is the upper-case one that picks the writer (MakeExporter);
// `select` makes display direction d the source's current one and answers
// the direction value its operations take. True when every file was
// written; a writer's failure (the file and why) goes to `faults` when given.
// The files of every direction go into `files`, whose batch the caller
// finishes; without it they go into one batch of their own, made durable
// with one sync after the last direction.
bool ExportDirections(ExportSource& source, std::string_view extension, const std::string& target,
                      const DirectionsRequest& request, const std::vector<int>& directions,
                      const std::function<int(int)>& select, int background, FaultList* faults = nullptr,
                      FileBatchPart* files = nullptr);

}  // namespace kq
