// quillet export: what "Save As" writes, for one sprite or a whole folder of
// them, through the same viewers, driver and writers.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/list_file.h"
#include "archive/mpq_reader.h"
#include "cli/export_batch.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "export/export_driver.h"
#include "platform/ascii_case.h"
#include "platform/game_paths.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "export";
constexpr std::string_view Act1Palette = "data\\global\\palette\\ACT1\\pal.dat";

int Fail(const std::string& problem) { return UsageError(CommandName, problem); }

std::optional<int> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct CommandLine {
    std::string source;
    std::vector<std::string> names;
    std::string target;  // -o
    std::string folder;  // -C
    std::string format = "gif";
    ExportRequest request;
    std::string palette;
    int jobs = 0;
};

std::optional<CommandLine> Parse(const Arguments& args, int& status) {
    CommandLine line;
    auto value = [&](std::size_t& i, const char* what) -> std::optional<std::string_view> {
        if (i + 1 == args.size()) {
            status = Fail(std::string(args[i]) + " needs " + what);
            return std::nullopt;
        }
        return args[++i];
    };
    auto number = [&](std::size_t& i, int& out) {
        const auto text = value(i, "a number");
        if (!text) return false;
        const auto n = ParseNumber(*text);
        if (!n) {
            status = Fail("not a number: '" + std::string(*text) + "'");
            return false;
        }
        out = *n;
        return true;
    };
    ExportOptions& o = line.request.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "-o" || a == "-C" || a == "--format" || a == "--palette" || a == "--direction") {
            const auto text = value(i, a == "-C" ? "a folder" : a == "-o" ? "a target file" : "a value");
            if (!text) return std::nullopt;
            if (a == "-o") line.target = std::string(*text);
            if (a == "-C") line.folder = std::string(*text);
            if (a == "--format") line.format = std::string(*text);
            if (a == "--palette") line.palette = std::string(*text);
            if (a == "--direction") {
                if (*text == "all") {
                    line.request.allDirections = true;
                } else if (const auto d = ParseNumber(*text)) {
                    line.request.direction = *d;
                } else {
                    status = Fail("--direction takes a number or 'all'");
                    return std::nullopt;
                }
            }
        } else if (a == "--width") {
            if (!number(i, o.width)) return std::nullopt;
            line.request.widthGiven = true;
        } else if (a == "--height") {
            if (!number(i, o.height)) return std::nullopt;
            line.request.heightGiven = true;
        } else if (a == "--delay") {
            if (!number(i, o.delay)) return std::nullopt;
        } else if (a == "-j") {
            if (!number(i, line.jobs)) return std::nullopt;
        } else if (a == "--scale") o.scale = 1;
        else if (a == "--opaque") o.transparent = 0;
        else if (a == "--box") o.showBoundingBox = 1;
        else if (a == "--full-size") o.fullSizeFrames = 1;
        else if (a == "--pages") o.asPages = 1;
        else if (a == "--sheet") line.request.sheet = true;
        else if (a.starts_with("-") && a.size() > 1) {
            status = Fail("unknown option '" + std::string(a) + "'");
            return std::nullopt;
        } else if (line.source.empty()) line.source = std::string(a);
        else line.names.emplace_back(a);
    }
    if (line.source.empty()) {
        status = Fail("no source given");
        return std::nullopt;
    }
    if (line.target.empty() == line.folder.empty()) {
        status = Fail("give either -o TARGET or -C DIR");
        return std::nullopt;
    }
    return line;
}

// The extension of a target path, or empty.
std::string ExtensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

}  // namespace

int RunExport(const Arguments& args) {
    int status = StatusOk;
    std::optional<CommandLine> line = Parse(args, status);
    if (!line) return status;

    // The source: an archive with names, or one local file.
    std::optional<OpenedArchive> archive =
        line->names.empty() ? std::nullopt : OpenedArchive::Open(line->source);
    if (!line->names.empty() && !archive) return StatusFailed;

    // Names with wildcards are matched against the archive's list file.
    std::vector<std::string> names;
    if (!archive) {
        names.push_back(line->source);
    } else {
        std::vector<std::string> listed;
        bool listRead = false;
        for (const std::string& name : line->names) {
            if (!HasWildcard(name)) {
                names.push_back(name);
                continue;
            }
            if (!listRead) {
                CountedVector<std::uint8_t> list;
                if (archive->Read("(listfile)", list) == OpenedArchive::ReadResult::Ok)
                    listed = SplitListFile(list, {.lineFeedEndsLine = true, .acceptUnterminatedLastLine = true});
                listRead = true;
            }
            std::vector<std::string> matched;
            for (const std::string& candidate : listed)
                // Lists may name files the archive does not hold.
                if (WildcardMatch(name, candidate) && ArchiveHasFile(archive->Handle(), candidate))
                    matched.push_back(candidate);
            std::sort(matched.begin(), matched.end(), [](const std::string& a, const std::string& b) {
                return LessNoCase(a, b);
            });
            if (matched.empty()) {
                std::fprintf(stderr, "quillet export: no file in %s matches %s\n", line->source.c_str(), name.c_str());
                status = StatusNotInArchive;
            }
            names.insert(names.end(), matched.begin(), matched.end());
        }
    }
    if (!line->target.empty() && names.size() > 1) return Fail("several files need -C DIR, not -o");

    // The target of each name, and the format.
    std::vector<ExportTask> tasks;
    for (const std::string& name : names) {
        ExportTask task;
        task.name = name;
        if (!line->target.empty()) {
            task.target = line->target;
        } else {
            if (CheckGamePath(name) != GamePathProblem::None) {
                std::fprintf(stderr, "quillet export: %s would leave the target folder; not written\n", name.c_str());
                status = StatusFailed;
                continue;
            }
            std::string relative = GamePathToRelative(archive ? name : name.substr(name.find_last_of("/\\") + 1));
            if (const std::size_t dot = relative.rfind('.'); dot != std::string::npos && dot > relative.rfind('/') + 1)
                relative.resize(dot);
            task.target = line->folder + "/" + relative + "." + line->format;
        }
        task.extension = UpperExtension(ExtensionOf(task.target));
        tasks.push_back(std::move(task));
    }

    // Colours: the palette given, else act 1's from the archive, else a grey ramp.
    std::optional<std::vector<std::uint8_t>> rgb;
    if (!line->palette.empty()) {
        rgb = ReadPalette(CommandName, line->palette);
        if (!rgb) return StatusFailed;
    } else if (archive) {
        CountedVector<std::uint8_t> bytes;
        if (archive->Read(Act1Palette, bytes) == OpenedArchive::ReadResult::Ok) {
            std::vector<std::uint8_t> triples(768, 0);
            for (std::size_t i = 0; i < 256 && 3 * i + 2 < bytes.size(); ++i) {
                triples[3 * i] = bytes[3 * i + 2];
                triples[3 * i + 1] = bytes[3 * i + 1];
                triples[3 * i + 2] = bytes[3 * i];
            }
            rgb = triples;
        }
    }

    const int jobs = line->jobs > 0 ? line->jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const bool progress = ::isatty(2) && tasks.size() > 1;
    const int batchStatus = RunExportBatch(tasks, line->request, rgb, archive ? &*archive : nullptr, jobs, progress);
    return std::max(status, batchStatus);
}

}  // namespace kq::cli
