// quillet export: what "Save As" writes, for one sprite or a whole folder of
// them, through the same viewers, driver and writers.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "archive/list_file.h"
#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "cli/export_batch.h"
#include "cli/fault_report.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "export/export_driver.h"
#include "platform/ascii_case.h"
#include "platform/file_batch.h"
#include "platform/game_paths.h"
#include "platform/notices.h"
#include "sprites/cof_file.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "export";

int Fail(const std::string& problem) { return UsageError(CommandName, problem); }

// Digits only, without sign or spaces. Nine digits at most keep the value at or below 999999999,
// which fits an int, so the sum needs no overflow check. "12" goes from 1 to 1 * 10 + 2.
std::optional<int> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What Parse gathers and RunExport reads. Exactly one of target and folder was given, and source
// is empty just when --game was.
struct CommandLine {
    std::string source;  // ARCHIVE or FILE; empty with --game
    std::vector<std::string> names;
    SourceArgs game;     // --game [DIR], --local
    ColorArgs colors;
    std::string target;  // -o
    std::string folder;  // -C
    // This is used for the names built under -C; with -o the target is taken as typed, its
    // extension included.
    std::string format = "gif";
    ExportRequest request;
    // 0 leaves the number to RunExport, which takes the machine's thread count.
    int jobs = 0;
};

// On a wrong command line the result is empty and status holds what to return. Options may come in
// any order, so rules about combinations are checked after the loop.
std::optional<CommandLine> Parse(const Arguments& args, int& status) {
    CommandLine line;
    // The index is taken by reference and moved onto the value, so the loop's own step goes on to
    // the next option. The value may itself start with a dash.
    auto value = [&](std::size_t& i, const char* what) -> std::optional<std::string_view> {
        if (i + 1 == args.size()) {
            status = Fail(std::string(args[i]) + " needs " + what);
            return std::nullopt;
        }
        return args[++i];
    };
    // Both ways of failing have set status by the time this returns false, so callers just give
    // up.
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
    // Points to the map number of the last --index, --shift or --pl2, so that --map applies to the
    // option before it. It is null until one of them is seen, which makes a leading --map an
    // error.
    int* lastMap = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--game" || a.starts_with("--game=")) {
            line.game.game = true;
            // "--game=" is 7 characters long, so the rest is the folder. Without the equals sign
            // the next argument is taken as the folder only if it is an existing directory;
            // otherwise it stays a name to export.
            if (a.starts_with("--game=")) line.game.gameDir = std::string(a.substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && std::filesystem::is_directory(args[i + 1]))
                line.game.gameDir = std::string(args[++i]);
        } else if (a == "--local") {
            line.game.local = true;
        } else if (a == "--mod") {
            const auto text = value(i, "a folder");
            if (!text) return std::nullopt;
            line.game.modDir = std::string(*text);
            // --mod implies --local, which is why the later check looks at modDir to name the
            // option that was typed.
            line.game.local = true;
        } else if (a == "--variant") {
            const auto text = value(i, "CC=VARIANT");
            if (!text) return std::nullopt;
            // The shortest valid text is like "HD=A": a two-letter code, the equals sign at index
            // 2 and at least one character after it. The size test must stay first, because it
            // guards the index.
            if (text->size() < 4 || (*text)[2] != '=' || ComponentOfCode(text->substr(0, 2)) < 0) {
                status = Fail("--variant takes CC=VARIANT with a component code (HD, TR, LG, RA, LA, RH, LH, SH, "
                              "S1..S8), not " + std::string(*text));
                return std::nullopt;
            }
            line.request.variants.emplace_back(*text);
        } else if (a == "--index" || a == "--shift" || a == "--pl2" || a == "--map") {
            const auto text = value(i, "a value");
            if (!text) return std::nullopt;
            if (a == "--map") {
                const auto n = ParseNumber(*text);
                // Maps count from 1 here, so 0 is refused along with text that is no number.
                if (!lastMap || !n || *n < 1) {
                    status = Fail("--map needs a map number from 1 after --index, --shift or --pl2");
                    return std::nullopt;
                }
                *lastMap = *n;
            } else {
                std::string& path = a == "--index" ? line.colors.index : a == "--shift" ? line.colors.shift : line.colors.pl2;
                path = std::string(*text);
                // Remembered for a following --map. In "--index a --map 2 --pl2 b --map 3" the 2
                // goes to indexMap and the 3 to pl2Map.
                lastMap = a == "--index" ? &line.colors.indexMap : a == "--shift" ? &line.colors.shiftMap : &line.colors.pl2Map;
            }
        } else if (a == "-o" || a == "-C" || a == "--format" || a == "--palette" || a == "--direction") {
            const auto text = value(i, a == "-C" ? "a folder" : a == "-o" ? "a target file" : "a value");
            if (!text) return std::nullopt;
            if (a == "-o") line.target = std::string(*text);
            if (a == "-C") line.folder = std::string(*text);
            if (a == "--format") line.format = std::string(*text);
            if (a == "--palette") line.colors.palette = std::string(*text);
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
            // The flag records that a width was typed, whatever its value, which the number alone
            // could not tell.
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
            // A lone "-" is not an option here; it is taken as a source or a name.
            status = Fail("unknown option '" + std::string(a) + "'");
            return std::nullopt;
        } else if (line.source.empty() && !line.game.game) line.source = std::string(a);
        else line.names.emplace_back(a);
    }
    // The source was taken before --game was seen.
    if (line.game.game && !line.source.empty()) {
        // It goes in front to keep the typed order: "a.dc6 --game b.dc6" gives the names a.dc6,
        // b.dc6.
        line.names.insert(line.names.begin(), line.source);
        line.source.clear();
    }
    if (line.source.empty() && !line.game.game) {
        status = Fail("no source given");
        return std::nullopt;
    }
    if (line.game.game && line.names.empty()) {
        status = Fail("--game needs NAME...");
        return std::nullopt;
    }
    if (line.game.local && !line.game.game) {
        status = Fail(line.game.modDir.empty() ? "--local goes with --game" : "--mod goes with --game here");
        return std::nullopt;
    }
    if (!line.colors.index.empty() && !line.colors.shift.empty()) {
        status = Fail("--index and --shift exclude each other, as in the palette chooser");
        return std::nullopt;
    }
    // The two sides are equal when both are missing and when both are given, so this one test
    // refuses either case.
    if (line.target.empty() == line.folder.empty()) {
        status = Fail("give either -o TARGET or -C DIR");
        return std::nullopt;
    }
    if (!line.game.modDir.empty()) {
        // The mod folder becomes the working directory; the targets stay where they were meant.
        line.target = PathFromHere(line.target);
        // Relative paths are resolved now, while they still mean what was typed. Colour files are
        // changed only if they exist from here; any other text is kept as it stands.
        line.folder = PathFromHere(line.folder);
        for (std::string* path : {&line.colors.palette, &line.colors.index, &line.colors.shift, &line.colors.pl2})
            if (std::error_code error; !path->empty() && std::filesystem::exists(*path, error)) *path = PathFromHere(*path);
    }
    return line;
}

// The extension of a target path, or empty.
std::string ExtensionOf(const std::string& path) {
    // A dot counts only after the last slash of either kind: "out.d/walk" has no extension,
    // "out/walk.gif" has "gif".
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

// What a wildcard is matched against with --game: the names the list files of
// the game's archives hold that those archives have, with --local the mod
// folder's files too; in order without regard to case, each once.
std::vector<std::string> GameNames(const SourceArgs& source) {
    std::vector<std::string> listed, names;
    AddArchiveNames(source, listed);
    // Lists may name files the archives do not hold.
    for (std::string& name : listed)
        if (GameFileExists(name, AnySlot, 1) == 1) names.push_back(std::move(name));
    // These are added after the test against the archives, so a file that is only in the mod
    // folder is kept.
    if (source.local) AddLocalNames(names);
    // The sort is stable and the archive names went in first, so of two spellings that differ only
    // in case the archive's comes first and is the one kept below.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    // unique drops only neighbours, so it needs the sort above with a comparison that ignores case
    // in the same way.
    names.erase(std::unique(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                    return EqualNoCase(a, b);
                }),
                names.end());
    return names;
}

}  // namespace

// Opens the source and its colours, turns the arguments into a list of names, gives each a target,
// then runs them as one batch. Problems with single names are gathered in status and the rest goes
// on; the batch has its own status, and the higher of the two is returned.
int RunExport(const Arguments& args) {
    int status = StatusOk;
    std::optional<CommandLine> line = Parse(args, status);
    if (!line) return status;

    // The source: an archive with names, the game folder's archives, or one
    // local file. The colours are chosen from it as every sprite command
    // chooses them.
    SourceArgs sourceArgs = line->game;
    if (!line->game.game) sourceArgs.names.push_back(line->source);
    sourceArgs.names.push_back(line->names.empty() ? std::string_view(line->source) : std::string_view(line->names[0]));
    // The list now depends on the form of the command. "x.mpq a.dc6 b.dc6" gave x.mpq and a.dc6,
    // and --game gave the first name alone. A single local file was pushed twice, and is cut back
    // to one here.
    if (!line->game.game && line->names.empty()) sourceArgs.names.resize(1);
    std::optional<SpriteSource> spriteSource = OpenSpriteSource(CommandName, sourceArgs, status);
    if (!spriteSource) return status;
    CommandColors colors;
    if (const int s = ChooseColors(CommandName, line->colors, *spriteSource, colors); s != StatusOk) return s;
    // Only the form ARCHIVE NAME... needs an archive of its own, so it stays empty for --game and
    // for a local file.
    std::optional<OpenedArchive> archive =
        line->names.empty() || line->game.game ? std::nullopt : OpenedArchive::Open(CommandName, line->source);
    // An empty archive is a failure only in the form that asked for one; the code below takes it
    // to mean --game or a local file.
    if (!line->names.empty() && !line->game.game && !archive) return StatusFailed;

    // Names with wildcards are matched against the archive's list file.
    std::vector<std::string> names;
    if (line->game.game) {
        std::vector<std::string> listed;
        // A flag, and not a test for an empty list, so that a listing without names is not built
        // again for each pattern.
        bool listRead = false;
        // A name two patterns match is exported once.
        std::unordered_set<std::string, HashNoCase, EqualToNoCase> matchedBefore;
        for (const std::string& name : line->names) {
            // A name without wildcards is passed on as typed, without asking here whether it
            // exists.
            if (!HasWildcard(name)) {
                names.push_back(name);
                continue;
            }
            if (!listRead) {
                listed = GameNames(sourceArgs);
                listRead = true;
            }
            bool any = false;
            for (const std::string& candidate : listed)
                if (WildcardMatch(name, candidate)) {
                    any = true;
                    // The second part is true only on the first insertion. The match was noted
                    // before this, so a pattern whose files were all taken by an earlier one is
                    // not reported as matching nothing.
                    if (matchedBefore.insert(candidate).second) names.push_back(candidate);
                }
            if (!any) {
                std::fprintf(stderr, "quillet export: no file in the game's archives%s matches %s\n",
                             line->game.local ? " or the mod folder" : "", name.c_str());
                // The run goes on with the other names, and this status is returned at the end
                // unless a higher one replaces it.
                status = StatusNotInArchive;
            }
        }
    } else if (!archive) {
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
                // If the list file cannot be read, the list stays empty and each pattern is
                // reported as matching nothing; plain names still work.
                if (archive->Read("(listfile)", list) == OpenedArchive::ReadResult::Ok)
                    listed = SplitListFile(list, {.acceptUnterminatedLastLine = true});
                listRead = true;
            }
            std::vector<std::string> matched;
            for (const std::string& candidate : listed)
                // Lists may name files the archive does not hold.
                if (WildcardMatch(name, candidate) && ArchiveHasFile(archive->Handle(), candidate))
                    matched.push_back(candidate);
            // Sorted within one pattern only, so the patterns keep the order they were typed in.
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
    // Counted after the wildcards are expanded: a pattern that matches one file may go with -o,
    // one that matches two may not.
    if (!line->target.empty() && names.size() > 1) return Fail("several files need -C DIR, not -o");

    // The target of each name, and the format.
    std::vector<ExportTask> tasks;
    FolderListings targetFolders;
    for (const std::string& name : names) {
        ExportTask task;
        task.name = name;
        if (!line->target.empty()) {
            task.target = line->target;
        } else {
            // Under -C the name becomes part of the path, so one that fails the check is reported
            // and left out while the others go on. With -o the name has no part in the path and is
            // not checked.
            if (CheckGamePath(name) != GamePathProblem::None) {
                // A batch says 1 for any file that fails, as its help gives it.
                const int failure = names.size() > 1 ? int{StatusNotInArchive} : int{StatusFailed};
                status = std::max(status, failure);
                ReportFault("export", Fault{FaultKind::BadInput, "", name, "it would leave the target folder; not written"});
                continue;
            }
            // The desktop's "Save As" rule, below the folder; a local file
            // goes there by its name alone.
            task.target = ExportTargetName(
                archive || line->game.game ? name : name.substr(name.find_last_of("/\\") + 1), line->folder,
                line->format, &targetFolders);
        }
        // Read back from the finished target, so -o and -C settle the extension in the same way.
        task.extension = UpperExtension(ExtensionOf(task.target));
        tasks.push_back(std::move(task));
    }

    // A COF's components are looked for among the names the archives list.
    std::vector<std::string> cofNames;
    // The names are gathered only if some task is a COF. The size test comes first, because
    // subtracting 4 from a shorter length would wrap round.
    if (std::any_of(tasks.begin(), tasks.end(), [](const ExportTask& t) {
            return t.name.size() >= 4 && EqualNoCase(std::string_view(t.name).substr(t.name.size() - 4), ".cof");
        })) {
        AddArchiveNames(sourceArgs, cofNames);
        // With --local the mod folder's components too, as quillet cof finds them.
        if (sourceArgs.local) AddLocalNames(cofNames);
        // The order ignores case, and among equal names those of the archives stay ahead of the
        // mod folder's. Nothing is removed here, unlike in GameNames.
        std::stable_sort(cofNames.begin(), cofNames.end(),
                         [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    }

    // hardware_concurrency may return 0 when the count is unknown, and the max turns that into one
    // job. A typed "-j 0" counts as not given.
    const int jobs = line->jobs > 0 ? line->jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Descriptor 2 is standard error: progress is asked for only when that is a terminal and there
    // is more than one file.
    const bool progress = ::isatty(2) && tasks.size() > 1;
    // Every file of the run is made durable with one sync at its end, and
    // only then takes its name.
    FileBatch files;
    // The archive pointer is null for --game and for a local file, and the flag after it tells
    // those two apart.
    int batchStatus = RunExportBatch(tasks, line->request, colors.choice, archive ? &*archive : nullptr,
                                     line->game.game, cofNames, jobs, progress, files);
    if (!files.Finish()) {
        // errno is saved at once, since building the message below could change it.
        const int error = errno;
        ReportFaults(CommandName, {Fault{FaultKind::Io, "",
                                         !line->target.empty() ? line->target
                                         : line->folder.empty() ? std::string(".")
                                                                : line->folder,
                                         "the exported files could not be written to the disk (" +
                                             SystemErrorText(error) + "); none was kept"}});
        // This replaces the batch's own result, because even the files that were exported without
        // fault have not been kept.
        batchStatus = StatusFailed;
    }
    return std::max(status, batchStatus);
}

}  // namespace kq::cli
