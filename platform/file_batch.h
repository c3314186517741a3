#pragma once
// Files written together as one batch (an extraction, an export sequence, a
// pack). Each file is written whole beside its target under a temporary
// name; Finish makes them all durable with one sync and only then renames
// them over their targets. A batch that fails, or is dropped unfinished,
// removes everything it wrote and the folders it made, and every file it
// would have replaced stays as it was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/folder_listings.h"

namespace kq {

class FileBatch {
public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();  // abandons an unfinished batch

    // Makes every missing folder of `folder` (slash-separated), each once a
    // batch; folders it made go again when the batch is abandoned.
    bool MakeFolders(const std::string& folder);

    // `relative` (slash-separated) below `base` as ResolveForWriting finds
    // it, each folder's listing read once a batch.
    std::string Resolve(const std::string& base, std::string_view relative) {
        return listings_.ResolveForWriting(base, relative);
    }

    // Starts a file for `target`; its folder must exist. Returns its number,
    // or nothing with errno set (a full or failing disk fails the batch, a
    // name the system refuses only that file).
    std::optional<std::size_t> Open(const std::string& target);
    bool Append(std::size_t file, std::span<const std::uint8_t> bytes);
    // Closes the file's descriptor; it stays pending until Finish.
    bool Close(std::size_t file);
    // Drops one file that will not be kept (its source turned out damaged)
    // without failing the batch.
    void Discard(std::size_t file);
    // Open, Append and Close in one; any failure fails the batch.
    bool Write(const std::string& target, std::span<const std::uint8_t> bytes);

    // Syncs every file system written to once, then renames each file over
    // its target. False (and everything abandoned) when any step failed.
    bool Finish();
    void Abandon();

    // Marks the batch failed: Finish will abandon it.
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    std::size_t Count() const { return files_.size(); }

private:
    struct Pending {
        std::string temporary;
        std::string target;
        int fd = -1;
    };
    void SweepOnce(const std::string& target);

    std::vector<Pending> files_;
    std::vector<std::string> madeFolders_;  // in the order made
    std::unordered_set<std::string> knownFolders_;
    std::unordered_set<std::string> swept_;
    std::vector<int> syncHandles_;  // one descriptor per file system written to
    std::vector<std::uint64_t> syncDevices_;
    FolderListings listings_;
    bool failed_ = false;
};

}  // namespace kq
