#pragma once
// Files written together as one batch (an extraction, an export sequence, a
// pack). Each file is written whole beside its target under a temporary
// name; Finish makes them all durable with one sync and only then renames
// them over their targets. A folder the batch has to make is made under a
// temporary name too and its files are written in it under their own names
// (nothing there can be replaced); Finish renames the folder into place
// after the sync, one rename for all of them. A batch that fails, or is
// dropped unfinished, removes everything it wrote and the folders it made,
// and every file it would have replaced stays as it was; a batch killed
// leaves only hidden names, which a later batch removes.
// Several threads may write into one batch at once (each file by one
// thread); Finish and Abandon are called once they are done.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/background_sync.h"
#include "platform/brief_mutex.h"
#include "platform/folder_listings.h"

namespace kq {

class FileBatch {
public:
    // Every `earlySyncEvery` files the file systems written to are synced
    // in the background while the batch goes on: the disk writes the files
    // meanwhile, and the one sync at the end has little left to wait for.
    explicit FileBatch(std::size_t earlySyncEvery = 2000) : earlySyncEvery_(earlySyncEvery) {}
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();  // abandons an unfinished batch

    // Makes every missing folder of `folder` (slash-separated), each once a
    // batch; folders it made go again when the batch is abandoned. Until
    // Finish they exist only under a temporary name. `where`, when given,
    // is set to where the folder stands until then.
    bool MakeFolders(const std::string& folder, std::string* where = nullptr);

    // `relative` (slash-separated) below `base` as ResolveForWriting finds
    // it, each folder's listing read once a batch.
    std::string Resolve(const std::string& base, std::string_view relative) {
        const std::lock_guard<BriefMutex> guard(listingsLock_);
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

    // Syncs every file system written to once (a batch of one file syncs
    // just that file), then renames each file over its target. False (and
    // everything abandoned) when any step failed.
    bool Finish();
    void Abandon();

    // Marks the batch failed: Finish will abandon it.
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }
    std::size_t Count() const;
    // The sync calls the last Finish made (the background ones not counted):
    // one per file system written to, none for a batch that kept no file.
    int Syncs() const { return syncs_; }

private:
    friend class FileBatchPart;
    struct Pending {
        std::string temporary;  // where it is written; empty once discarded
        std::string target;     // what it is renamed to; empty when written under its own name
        int fd = -1;
        // A part's file: the name asked for and its file system, taken into
        // the lists when the part hands it over.
        std::string asked;
        std::uint64_t device = 0;
    };
    // Creates the file for `target` (in `where`, the folder's place now,
    // when the caller knows it) without entering it in the lists.
    std::optional<Pending> Start(const std::string& target, const std::string* where);
    // Enters a part's files in the lists, under one lock.
    void Adopt(std::vector<Pending>& files);
    // Enters a folder a part has made (`now`) inside a folder the batch made.
    void EnterMadeFolder(const std::string& folder, const std::string& now);
    struct MadeFolder {
        std::string path;  // where it is now
        std::string target;  // the name it takes at Finish; empty for one inside another made folder
    };
    // Each of these is called with the lock held.
    bool ClaimSweep(const std::string& folder);
    // Where a folder stands now (its temporary name when the batch made it).
    std::string Where(const std::string& folder) const;
    void RemoveMadeFolders();
    void AbandonLocked();
    // Makes one folder of MakeFolders' walk, the lock released meanwhile.
    bool MakeFolder(std::unique_lock<BriefMutex>& lock, const std::string& prefix, const std::string& parent);

    // Held only while the lists below are read or changed, never while a
    // file's bytes are written or the system makes a folder.
    mutable BriefMutex lock_;
    // Folders one writer is making: the others that need them wait.
    std::unordered_set<std::string> makingFolders_;
    std::condition_variable_any folderMade_;
    int waitingForFolders_ = 0;
    std::deque<Pending> files_;  // entries stay where they are as others are added
    std::vector<MadeFolder> madeFolders_;  // in the order made
    // Every folder seen: where it stands now (its own path when it exists,
    // a temporary one when the batch made it).
    std::unordered_map<std::string, std::string> knownFolders_;
    std::unordered_set<std::string> swept_;
    std::unordered_set<std::string> devicesKnown_;  // folders a file of which was opened
    std::vector<int> syncHandles_;  // one descriptor per file system written to
    std::vector<std::uint64_t> syncDevices_;
    std::vector<std::string> syncFolders_;  // a folder on each, for the early syncs
    // The listings have a lock of their own, taken after lock_ when both are.
    BriefMutex listingsLock_;
    FolderListings listings_;
    std::atomic<bool> failed_{false};
    BackgroundSync earlySync_;
    std::size_t earlySyncEvery_;
    std::size_t closedSinceSync_ = 0;
    int syncs_ = 0;
};

// The files one export writes into a batch, kept track of so that they can
// be dropped again (the export failed, its source turned out damaged)
// without failing the batch's other files. Used by one thread. Its files
// are its own until it hands them over to the batch, when it is destroyed
// or asked to: writing and closing them takes no lock, and the batch's
// lists take them all at once. Finish sees only files handed over.
class FileBatchPart {
public:
    explicit FileBatchPart(FileBatch& batch) : batch_(batch) {}
    FileBatchPart(const FileBatchPart&) = delete;
    FileBatchPart& operator=(const FileBatchPart&) = delete;
    ~FileBatchPart() { HandOver(); }

    FileBatch& Batch() { return batch_; }
    bool MakeFolders(const std::string& folder);
    // As FileBatch::Open; the number is the part's.
    std::optional<std::size_t> Open(const std::string& target);
    bool Append(std::size_t file, std::span<const std::uint8_t> bytes);
    bool Close(std::size_t file);
    // How many files the part has opened: a mark to drop back to.
    std::size_t Mark() const { return files_.size(); }
    // Drops the files opened since `mark` (0: all of them), of those not
    // handed over yet.
    void DropSince(std::size_t mark);
    bool Failed() const { return batch_.Failed(); }
    // Gives the batch the files written so far.
    void HandOver();
    // How many files the part holds, not handed over yet.
    std::size_t Held() const { return files_.size() - handedOver_; }

private:
    FileBatch& batch_;
    std::vector<FileBatch::Pending> files_;
    std::size_t handedOver_ = 0;  // files_ before this are the batch's
    // The folder last made and where it stands until Finish, and the same of
    // its parent.
    std::string folder_;
    std::string where_;
    std::string parentFolder_;
    std::string parentWhere_;
};

}  // namespace kq
