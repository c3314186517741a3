// quillet cof: a COF composite's header, layers and components, or one
// composed frame as a picture.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gamefiles/archive_set.h"
#include "archive/list_file.h"
#include "gamefiles/locator.h"
#include "cli/fault_report.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "platform/ascii_case.h"
#include "platform/fault_text.h"
#include "platform/game_paths.h"
#include "sprites/cof_component_files.h"
#include "sprites/cof_file.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "gamefiles/locator_file_source.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "cof";

void Complain(const std::string& text) { std::fprintf(stderr, "quillet cof: %s\n", text.c_str()); }

// Sorts without regard to case; names that differ only in case keep the order in which they were
// collected.
std::vector<std::string> SortedNames(std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    return names;
}

// The names of the files below `folder` (a local path) one folder deep, as
// game paths below `gamePrefix` ("ROOT\TT\").
void AddLocalNames(const std::filesystem::path& folder, const std::string& gamePrefix, std::vector<std::string>& names) {
    // With an error code, a folder that is missing or cannot be opened gives no entries instead of
    // an exception.
    std::error_code error;
    for (const auto& sub : std::filesystem::directory_iterator(folder, error)) {
        if (!sub.is_directory(error)) continue;
        // Only files directly in a subfolder count: with the prefix "CHARS\BA\", HD/a.dcc becomes
        // "CHARS\BA\HD\a.dcc".
        for (const auto& entry : std::filesystem::directory_iterator(sub.path(), error))
            if (entry.is_regular_file(error))
                names.push_back(gamePrefix + sub.path().filename().string() + "\\" + entry.path().filename().string());
    }
}

// The list files of the open archives: the game's four slots with --game,
// else the one archive named.
// A local FILE in a folder tree as the game's (ROOT/TT/COF/NAME.cof, the
// components in ROOT/TT/CC/): the command goes on from the folder above
// ROOT, so that ROOT\TT\... are game paths of the local folder. The output
// path is kept as it was meant from where the command started. Returns the
// COF's game path.
std::string WorkBesideLocalFile(std::string_view file, std::string& output, std::vector<std::string>& names) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(std::string(file), error);
    // For /mods/CHARS/BA/COF/x.cof the token folder is /mods/CHARS/BA and the root /mods/CHARS;
    // the command then works from /mods and the game path is CHARS\BA\COF\x.cof.
    const std::filesystem::path cofFolder = path.parent_path(), tokenFolder = cofFolder.parent_path();
    const std::filesystem::path root = tokenFolder.parent_path();
    // A file too near the top has no root folder: for /BA/COF/x.cof the root would be "/", whose
    // file name is empty. Only the depth is tested, not what the folders are called.
    if (error || root.filename().empty() || root.parent_path().empty()) {
        Complain(std::string(file) + " does not lie in a ROOT/TOKEN/COF folder: no components are looked for");
        return path.filename().string();
    }
    // This has to come before the change of folder, or a relative output path would end up below
    // the new one.
    output = std::filesystem::absolute(output, error).string();
    // The change holds for the whole process and is not undone, so later relative paths start from
    // here.
    std::filesystem::current_path(root.parent_path(), error);
    if (error) {
        Complain("cannot work from " + root.parent_path().string() + ": " + error.message());
        return path.filename().string();
    }
    // Switched on only once the folder has changed; the failures above return with local files
    // left as they were and no names added.
    UseLocalFiles = 1;
    const std::string prefix = root.filename().string() + "\\" + tokenFolder.filename().string() + "\\";
    AddLocalNames(tokenFolder, prefix, names);
    return prefix + cofFolder.filename().string() + "\\" + path.filename().string();
}

// HD=LIT: the variant of a component, "None" to leave it out.
bool ApplyVariants(const CofComponentFiles& files, const std::vector<std::string>& choices, CofVariants& variants) {
    // Each component starts with its first known variant, or with NoVariant when none is known;
    // the choices then replace these one by one.
    for (int k = 0; k < CofComponentCount; ++k)
        variants[k] = files.variants[k].empty() ? std::string(NoVariant) : files.variants[k][0];
    for (const std::string& choice : choices) {
        const std::size_t eq = choice.find('=');
        // The equals sign must stand right after a two-letter code. In "HD=LIT" it is at 2, the
        // code is "HD" and the variant "LIT"; "HD=" is refused below because nothing follows the
        // sign.
        const int k = eq == 2 ? ComponentOfCode(std::string_view(choice).substr(0, 2)) : -1;
        if (k < 0 || eq + 1 >= choice.size()) {
            Complain("--variant takes CC=VARIANT with a component code (HD, TR, LG, RA, LA, RH, LH, SH, S1..S8), not " +
                     choice);
            return false;
        }
        // The variant is not compared with the known ones, and of two choices for one component
        // the later wins.
        variants[k] = choice.substr(eq + 1);
    }
    return true;
}

void PrintInfo(const CofFile& cof, const CofComponentFiles& files, const CofVariants& variants, int direction) {
    const CofHeader& h = cof.Header();
    std::printf("Layers:\t%d\nFrames:\t%d\nDirs:\t%d\nVers:\t%d\n", h.layers, h.frames, h.directions, h.version);
    std::printf("Values:\t%d %d %d %d\n\t%ld %ld %ld %ld\n", h.bytes[0], h.bytes[1], h.bytes[2], h.bytes[3],
                static_cast<long>(h.values[0]), static_cast<long>(h.values[1]), static_cast<long>(h.values[2]),
                static_cast<long>(h.values[3]));
    std::printf("Speed:\t%d\nUnk:\t%d\n", h.speed, h.unknown);
    std::printf("\nLayer\tComponent\tWeapon class\tShadow\tSelectable\tBlended\tDraw effect\tLayer Flags\n");
    for (std::size_t i = 0; i < cof.Layers().size(); ++i) {
        const CofLayer& l = cof.Layers()[i];
        const std::string weapon(l.WeaponClass());
        // Codes are printed with %.2s, which takes two characters and needs no ending zero.
        std::printf("%zu\t%.2s\t%s\t%d\t%d\t%d\t%d\t%08lx\n", i, ComponentCode(l.component).data(), weapon.c_str(),
                    l.shadow, l.selectable, l.blended, l.drawEffect, static_cast<unsigned long>(l.Flags()));
    }
    if (!cof.Composable()) return;
    std::printf("\nComponents found:\n");
    for (int k = 0; k < CofComponentCount; ++k)
        if (const DccFile* c = cof.Component(k); c && cof.ComponentUsed(k))
            std::printf("  %.2s\t%s\t%s\n", ComponentCode(k).data(), variants[k].c_str(), c->Path().c_str());
    std::printf("Components missing:\n");
    for (int k = 0; k < CofComponentCount; ++k)
        if (cof.ComponentMissing(k))
            std::printf("  %.2s\t%s\t%s\n", ComponentCode(k).data(), variants[k].c_str(),
                        cof.ComponentPath(k).c_str());
    std::printf("Variants known:\n");
    for (int k = 0; k < CofComponentCount; ++k) {
        if (files.variants[k].empty()) continue;
        std::printf("  %.2s\t", ComponentCode(k).data());
        for (const std::string& v : files.variants[k]) std::printf(" %s", v.c_str());
        std::printf("\n");
    }
    // A direction of -1 means that none was asked for. The bounds and boxes below are those Run
    // has already set up for this direction, so it must have called SetCofDirection and
    // ComputeCofBounds first.
    if (direction < 0 || direction >= cof.GetDirectionCount()) return;
    const CofBox& b = cof.Bounds();
    std::printf("\nDirection %d bounds:\t(%d, %d) -> (%d, %d)\n", direction, b.left, b.top, b.right, b.bottom);
    for (int f = 0; f < cof.GetFrameCount(); ++f) {
        const CofBox box = cof.FrameBox(f);
        std::printf("Frame %d box:\t(%d, %d) -> (%d, %d)\n", f, box.left, box.top, box.right, box.bottom);
    }
}

bool Given(const Arguments& args, std::string_view option) {
    return std::find(args.begin() + 1, args.end(), option) != args.end();
}

// Info and render share one path: read the COF, gather the names of possible component files, pick
// a variant for each component, load them, set the direction and compute its bounds. Only then is
// the text printed or the frame drawn, as both depend on the loaded components.
int Run(const SpriteCommandLine& line, bool directionGiven) {
    // A copy, because WorkBesideLocalFile may have to rewrite the output path.
    RenderOptions options = line.options;
    const std::string_view named = line.source.names.back();
    // The length is tested first, as size() - 4 would wrap round for a shorter name.
    if (named.size() < 4 || !EqualNoCase(named.substr(named.size() - 4), ".cof")) {
        Complain(std::string(named) + " is not a COF file (its name does not end in .cof)");
        return StatusFailed;
    }
    int status = StatusOk;
    auto source = OpenSpriteSource(CommandName, line.source, status);
    if (!source) return status;
    CommandColors colors;
    // Colours are chosen while the command is still in the folder it was started from;
    // WorkBesideLocalFile may change that later.
    if (line.render)
        if (status = ChooseColors(CommandName, line.colors, *source, colors); status != StatusOk) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (status = source->Read(CommandName, bytes, name); status != StatusOk) return status;

    std::vector<std::string> names;
    std::string gamePath = name;
    // A single name without --game is a file on disk; otherwise the component names come from the
    // archives.
    const bool localFile = !line.source.game && line.source.names.size() == 1;
    if (localFile) {
        gamePath = WorkBesideLocalFile(line.source.names[0], options.output, names);
    } else {
        AddArchiveNames(line.source, names);
        if (line.source.local) {
            // The mod folder's files of the token too, as the local list holds them.
            // Mod folders made on Windows mix cases: the folder is found as
            // every game path of the mod folder is, without regard to case.
            CofFile probe(gamePath, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            if (const auto folder = ResolveExisting("", GamePathToRelative(probe.Root() + "\\" + probe.Token())))
                AddLocalNames(*folder, CofComponentPrefix(probe), names);
        }
    }
    names = SortedNames(std::move(names));

    CofFile cof(gamePath, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // A file that cannot be composed fails a render; damage it composes
    // beside, and a name not of token, mode and class, are warnings.
    FaultList faults = cof.Faults();
    if (line.render && cof.Composable())
        for (Fault& fault : faults) fault.severity = FaultSeverity::Warning;
    // ReportFaults may find nothing worse than a warning, but a render without a picture must
    // still fail, so the status is raised to at least StatusFailed.
    if (line.render && !cof.Composable()) return std::max(ReportFaults(CommandName, faults), int{StatusFailed});
    const CofComponentFiles files = FindCofComponentFiles(cof, names);
    std::vector<std::string> variants;
    // --variant may be given several times, and its values are kept in the order given.
    for (const auto& [option, value] : line.extra)
        if (option == "--variant") variants.emplace_back(value);
    CofVariants chosen;
    if (!ApplyVariants(files, variants, chosen)) return StatusFailed;
    // A component damaged or damaged in an archive is drawn as far as it can
    // be, beside a warning.
    FaultList archiveFaults;
    // The file source adds its faults to archiveFaults while the components load, so that list is
    // complete only after this call.
    FaultList componentFaults = cof.LoadComponents(chosen, LocatorFileSource(&archiveFaults));
    archiveFaults.insert(archiveFaults.end(), componentFaults.begin(), componentFaults.end());
    for (Fault& fault : archiveFaults) fault.severity = FaultSeverity::Warning;
    faults.insert(faults.end(), archiveFaults.begin(), archiveFaults.end());
    // The options hold a direction even if none was typed, so directionGiven decides whether info
    // shows one. A render needs one in any case.
    const int direction = directionGiven || line.render ? options.direction : -1;
    // Without a render no frame is drawn, and the frame is checked against a count of 1.
    if (direction >= 0 && cof.Composable() &&
        !HasFrame(CommandName, name, cof.GetDirectionCount(), line.render ? cof.GetFrameCount() : 1, options))
        return StatusFailed;
    if (direction >= 0) {
        // The direction is set before the bounds are computed, since PrintInfo and the picture's
        // size both rely on them.
        for (Fault& fault : cof.SetCofDirection(direction, 0)) {
            fault.severity = FaultSeverity::Warning;
            faults.push_back(std::move(fault));
        }
        cof.ComputeCofBounds(direction);
    }
    if (!line.render) {
        PrintInfo(cof, files, chosen, direction);
        // The text is flushed before any fault is reported, so that the warnings follow it and a
        // failed write is noticed.
        if (std::fflush(stdout) != 0) return StatusFailed;
        if (const int status = ReportFaults(CommandName, faults); status != StatusOk) return status;
    } else {
        // By now each fault is a warning: a COF that cannot be composed has already ended the
        // render, and the others were lowered above. The status can therefore be dropped.
        ReportFaults(CommandName, faults);  // warnings beside the picture
    }
    // Only info gets here with such a COF: its header and layers are printed, yet the command
    // fails.
    if (!cof.Composable()) return StatusFailed;
    if (const auto none = NoComponentFault(cof)) return ReportFault(CommandName, *none);
    if (!line.render) return StatusOk;
    const CofBox& box = cof.Bounds();
    if (box.Empty()) {
        return ReportFault(CommandName, Fault{FaultKind::BadInput, "", name,
                                              "it draws nothing in direction " + std::to_string(direction) +
                                                  " (no layer has a component to draw)"});
    }
    // Right and bottom belong to the box, hence the + 1: a box from (-10, -20) to (9, 4) makes a
    // picture of 20 x 25.
    DibBitmap picture(box.right - box.left + 1, box.bottom - box.top + 1, 8);
    // Checked before the first write to the pixels.
    if (const auto& fault = picture.Problem()) return ReportFault(CommandName, *fault);
    const DrawingColors drawing = colors.Colors();
    picture.Fill(static_cast<std::uint32_t>(drawing.background));
    // Shifting by -left and -top puts the box's corner, (-10, -20) in that example, at the
    // picture's (0, 0).
    cof.DrawCofFrame(picture, direction, options.frame, -box.left, -box.top, drawing);
    return WritePicture(CommandName, options.output, picture, drawing.entries) ? StatusOk : StatusFailed;
}

}  // namespace

int RunCof(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine(CommandName, args, status, {"--variant", "--direction"});
    if (!line) return status;
    return Run(*line, Given(args, "--direction"));
}

}  // namespace kq::cli
