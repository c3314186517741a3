/*
 * Builds a patch archive from a mod folder. PackModFolder lists the files, checks their names,
 * drops the unchanged ones when asked and hands the rest to WritePack, stopping at the first
 * fault. WritePack loads one file at a time and feeds it through the builder into the output;
 * Commit comes only after Finish has succeeded, so a return before that needs no undoing of the
 * target. It does not call CheckPackNames itself, so a direct caller should do that first.
 */
#include "modding/pack.h"

#include <unordered_set>

#include "modding/archive_output.h"

namespace kq {

namespace {

// Makes the key by which two names clash: "data/global/a.txt" and "Data\Global\A.TXT" both become
// "DATA\GLOBAL\A.TXT".
std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c == '/' ? '\\' : c);
    return upper;
}

}  // namespace

double PackSummary::Percent() const {
    // 30 bytes stored for 120 give 25.0; the test keeps an empty pack from dividing by zero.
    return fileBytes ? 100.0 * static_cast<double>(storedBytes) / static_cast<double>(fileBytes) : 100.0;
}

FaultList CheckPackNames(const std::vector<ModFile>& files) {
    FaultList faults;
    std::unordered_set<std::string> seen;
    for (const ModFile& f : files) {
        // A refused name is not put in `seen`, so it gets one fault and causes none for others. Of
        // several equal names the first passes and each later one is reported.
        if (auto problem = CheckArchiveName(f.gamePath))
            faults.push_back(Fault{FaultKind::BadInput, "", f.gamePath, "it cannot be a name in an archive: " + *problem});
        else if (!seen.insert(UpperName(f.gamePath)).second)
            faults.push_back(Fault{FaultKind::BadInput, "", f.gamePath, "another file has the same name but for letter case"});
    }
    return faults;
}

std::vector<ModFile> ChangedFiles(const std::vector<ModFile>& files, std::span<const GameArchiveRef> game,
                                  std::size_t& unchanged, std::vector<std::string>* unchangedNames) {
    std::vector<ModFile> changed;
    unchanged = 0;
    for (const ModFile& f : files) {
        // A file that cannot be read is Overriding, so it stays in the list and WritePack meets
        // the failure instead of the file silently going missing.
        if (DiffModFile(f, game).state != ModState::Same) {
            changed.push_back(f);
            continue;
        }
        ++unchanged;
        if (unchangedNames) unchangedNames->push_back(f.gamePath);
    }
    return changed;
}

Result<PackSummary> WritePack(const std::vector<ModFile>& files, const std::string& target, const PackOptions& options,
                              const WriteProgress& progress) {
    const std::size_t entries = files.size() + 2;  // and the list file and the attributes
    const std::uint32_t size = options.hashTableSize ? options.hashTableSize : HashTableSizeFor(entries);
    // Every entry needs a slot of its own: with a table of 16, 14 files make 16 entries and fit,
    // while 15 make 17 and are refused.
    if (entries > size)
        return Fault{FaultKind::BadInput, "", target,
                     std::to_string(files.size()) + " files are more than a hash table of " + std::to_string(size) +
                         " entries can hold"};
    // Declared before the builder that writes into it, so that it is destroyed after it.
    ArchiveOutput output;
    if (!output.Open(target)) return Fault{FaultKind::BadInput, "", target, "the archive cannot be written there"};
    MpqBuilder builder(output, size, options.compression, target);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ModFile& f = files[i];
        const auto local = ReadLocalFileWithTime(f.localPath);
        if (!local) return Fault{FaultKind::Io, "", f.localPath, "no archive was written"};
        if (Status added = builder.Add(f.gamePath, local->bytes, local->fileTime); !added) return added.error();
        if (progress) progress(i + 1, files.size());
    }
    // The mod's files only: the list file and the attributes come next.
    PackSummary summary;
    summary.files = files.size();
    summary.fileBytes = builder.FileBytes();
    summary.storedBytes = builder.StoredBytes();
    if (Status finished = builder.Finish(); !finished) return finished.error();
    if (!output.Commit()) return Fault{FaultKind::Io, "", target, "the archive could not be finished; the old one is as it was"};
    return summary;
}

Result<PackSummary> PackModFolder(const PackRequest& request, const WriteProgress& progress) {
    auto files = ListModFiles(request.modFolder);
    if (!files) return files.error();
    // The whole list is checked before unchanged files are dropped, so a clash fails the pack even
    // if one of the two would have been left out.
    if (FaultList faults = CheckPackNames(*files); !faults.empty()) return faults.front();
    std::size_t unchanged = 0;
    std::vector<std::string> unchangedNames;
    if (request.changedOnly) *files = ChangedFiles(*files, request.game, unchanged, &unchangedNames);
    auto summary = WritePack(*files, request.target, request.options, progress);
    // WritePack sees only the files it was given, so what was left out is filled in here.
    if (summary) {
        summary->unchanged = unchanged;
        summary->unchangedNames = std::move(unchangedNames);
    }
    return summary;
}

}  // namespace kq
