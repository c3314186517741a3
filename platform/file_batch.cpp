#include "platform/file_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <utility>

#include "platform/temporary_files.h"

namespace kq {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view LeafOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string joined = folder;
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Gives the folder `from` the name `to`. When something else (another batch
// running beside this one) made `to` meanwhile and put things in it, what
// `from` holds is moved into it entry by entry; the files are complete and
// synced, so they may take the place of what is there, as a batch's files do.
bool MoveInto(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != ENOTEMPTY && errno != EEXIST) return false;
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return false;
    bool moved = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!MoveInto(Join(from, name), Join(to, name))) moved = false;
    }
    ::closedir(dir);
    return ::rmdir(from.c_str()) == 0 && moved;
}

}  // namespace

FileBatch::~FileBatch() { Abandon(); }

std::size_t FileBatch::Count() const {
    const std::lock_guard<BriefMutex> guard(lock_);
    return files_.size();
}

bool FileBatch::MakeFolders(const std::string& folder, std::string* where) {
    if (folder.empty()) {
        if (where) where->clear();
        return true;
    }
    std::unique_lock<BriefMutex> lock(lock_);
    if (auto known = knownFolders_.find(folder); known != knownFolders_.end()) {
        if (where) *where = known->second;
        return true;
    }
    // Outermost first; each prefix is asked of the system once a batch.
    std::string parent;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (slash != std::string::npos && folder[slash - 1] == '/') continue;
        const std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        while (!knownFolders_.count(prefix)) {
            // Another writer is making it: its answer is this one's too.
            if (makingFolders_.count(prefix)) {
                ++waitingForFolders_;
                folderMade_.wait(lock);
                --waitingForFolders_;
                continue;
            }
            if (!MakeFolder(lock, prefix, parent)) return false;
        }
        if (slash == std::string::npos) {
            if (where) *where = knownFolders_.find(prefix)->second;
            return true;
        }
        parent = prefix;
    }
}

bool FileBatch::MakeFolder(std::unique_lock<BriefMutex>& lock, const std::string& prefix, const std::string& parent) {
    makingFolders_.insert(prefix);
    // Where the parent stands now: a folder made by the batch is still
    // under its temporary name.
    auto above = knownFolders_.find(parent);
    const bool insideMade = above != knownFolders_.end() && above->second != parent;
    const std::string aboveNow = insideMade ? above->second : std::string();
    lock.unlock();

    std::string now;
    std::string target;  // the name a folder made beside its target takes at Finish
    bool made = false;
    int error = 0;
    if (insideMade) {
        now = Join(aboveNow, LeafOf(prefix));
        // A folder there is one another writer of the batch has just made
        // (nothing else writes inside a folder the batch made).
        made = ::mkdir(now.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(now));
        if (!made) error = errno;
    } else {
        struct stat info;
        if (::stat(prefix.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                now = prefix;
            else
                error = ENOTDIR;
        } else if (errno != ENOENT) {
            error = errno;
        } else {
            const std::string outside = FolderOf(prefix);
            bool sweep = false;
            {
                const std::lock_guard<BriefMutex> guard(lock_);
                sweep = ClaimSweep(outside);
            }
            if (sweep) RemoveDeadTemporaries(outside);
            made = CreateTemporaryFolderBeside(prefix, now);
            if (made)
                target = prefix;
            else
                error = errno;
        }
    }

    lock.lock();
    makingFolders_.erase(prefix);
    if (waitingForFolders_ > 0) folderMade_.notify_all();
    if (error != 0) {
        errno = error;
        return false;
    }
    if (now != prefix) {
        const std::lock_guard<BriefMutex> guard(listingsLock_);
        listings_.Added(FolderOf(prefix), LeafOf(prefix));
        listings_.Created(prefix);
    }
    if (knownFolders_.try_emplace(prefix, now).second && made) madeFolders_.push_back({std::move(now), std::move(target)});
    return true;
}

void FileBatch::EnterMadeFolder(const std::string& folder, const std::string& now) {
    const std::string outside = FolderOf(folder);
    {
        const std::lock_guard<BriefMutex> guard(lock_);
        if (knownFolders_.try_emplace(folder, now).second) madeFolders_.push_back({now, {}});
        if (waitingForFolders_ > 0) folderMade_.notify_all();
    }
    const std::lock_guard<BriefMutex> guard(listingsLock_);
    listings_.Added(outside, LeafOf(folder));
    listings_.Created(folder);
}

std::string FileBatch::Where(const std::string& folder) const {
    auto known = knownFolders_.find(folder);
    if (known != knownFolders_.end()) return known->second;
    // A folder below one the batch made, though not made by MakeFolders.
    for (std::string above = FolderOf(folder); !above.empty(); above = FolderOf(above)) {
        known = knownFolders_.find(above);
        if (known != knownFolders_.end()) return known->second + folder.substr(above.size());
        if (above == "/") break;
    }
    return folder;
}

bool FileBatch::ClaimSweep(const std::string& folder) { return swept_.insert(folder).second; }

std::optional<FileBatch::Pending> FileBatch::Start(const std::string& target, const std::string* knownWhere) {
    if (target.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string folder = FolderOf(target);
    std::string where;
    bool sweep = false;
    if (knownWhere && *knownWhere != folder) {
        where = *knownWhere;  // made by the batch: nothing of anyone else's in it
    } else {
        const std::lock_guard<BriefMutex> guard(lock_);
        where = Where(folder);
        if (where == folder) sweep = ClaimSweep(folder);
    }
    // Once a folder: only the leftovers of processes that are gone, so the
    // files being written there stay.
    if (sweep) RemoveDeadTemporaries(folder);
    Pending file;
    if (where != folder) {
        // In a folder the batch made: nothing there to replace, so the file
        // is written under its own name, unless the batch wrote that name
        // already (then the later one is renamed over it).
        file.temporary = Join(where, LeafOf(target));
        file.fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno == EEXIST) {
            file.target = std::move(file.temporary);
            file.fd = CreateTemporaryBeside(file.target, file.temporary);
        }
    } else {
        file.target = target;
        file.fd = CreateTemporaryBeside(target, file.temporary);
    }
    if (file.fd < 0) {
        // A name the system refuses is that file's failure; a disk that is
        // full or failing is the batch's.
        if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EROFS) failed_ = true;
        return std::nullopt;
    }
    return file;
}

std::optional<std::size_t> FileBatch::Open(const std::string& target) {
    std::optional<Pending> file = Start(target, nullptr);
    if (!file) return std::nullopt;
    const std::string folder = FolderOf(target);
    const std::lock_guard<BriefMutex> guard(lock_);
    // Every file of a folder is on that folder's file system: the first one
    // tells which it is. Looked up as it opens, so that a file dropped later
    // still leaves its file system to be synced for the others.
    struct stat info;
    if (devicesKnown_.insert(folder).second && ::fstat(file->fd, &info) == 0 &&
        std::find(syncDevices_.begin(), syncDevices_.end(), info.st_dev) == syncDevices_.end()) {
        // A descriptor of its own, kept open so that Finish can sync that
        // file system.
        const int handle = ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
        if (handle >= 0) {
            syncDevices_.push_back(info.st_dev);
            syncHandles_.push_back(handle);
            syncFolders_.push_back(FolderOf(file->temporary));
        }
    }
    {
        const std::lock_guard<BriefMutex> listed(listingsLock_);
        listings_.Added(folder, LeafOf(target));
    }
    files_.push_back(std::move(*file));
    return files_.size() - 1;
}

void FileBatch::Adopt(std::vector<Pending>& files) {
    if (files.empty()) return;
    {
        const std::lock_guard<BriefMutex> guard(listingsLock_);
        for (const Pending& file : files)
            if (!file.temporary.empty()) listings_.Added(FolderOf(file.asked), LeafOf(file.asked));
    }
    const std::lock_guard<BriefMutex> guard(lock_);
    for (Pending& file : files) {
        if (!file.temporary.empty()) {
            if (file.device != 0 &&
                std::find(syncDevices_.begin(), syncDevices_.end(), file.device) == syncDevices_.end()) {
                // Its folder's descriptor is kept open so that Finish can
                // sync that file system.
                const std::string folder = FolderOf(file.temporary);
                const int handle =
                    ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (handle >= 0) {
                    syncDevices_.push_back(file.device);
                    syncHandles_.push_back(handle);
                    syncFolders_.push_back(folder);
                }
            }
            if (file.fd < 0) ++closedSinceSync_;
        }
        file.asked.clear();
        files_.push_back(std::move(file));
    }
    if (!syncHandles_.empty() && closedSinceSync_ >= earlySyncEvery_ && !earlySync_.Running()) {
        closedSinceSync_ = 0;
        earlySync_.Start(syncFolders_);
    }
}

bool FileBatch::Append(std::size_t file, std::span<const std::uint8_t> bytes) {
    int fd = -1;
    {
        const std::lock_guard<BriefMutex> guard(lock_);
        if (file < files_.size()) fd = files_[file].fd;
    }
    if (fd < 0) return false;
    // The file is this caller's alone: its bytes go out without the lock.
    if (WriteAll(fd, bytes)) return true;
    const int error = errno;
    failed_ = true;
    errno = error;
    return false;
}

bool FileBatch::Close(std::size_t file) {
    int fd = -1;
    {
        const std::lock_guard<BriefMutex> guard(lock_);
        if (file >= files_.size() || files_[file].fd < 0) return false;
        fd = std::exchange(files_[file].fd, -1);
        if (!syncHandles_.empty() && ++closedSinceSync_ >= earlySyncEvery_ && !earlySync_.Running()) {
            closedSinceSync_ = 0;
            earlySync_.Start(syncFolders_);
        }
    }
    if (::close(fd) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

void FileBatch::Discard(std::size_t file) {
    int fd = -1;
    std::string temporary;
    {
        const std::lock_guard<BriefMutex> guard(lock_);
        if (file >= files_.size()) return;
        Pending& pending = files_[file];
        fd = std::exchange(pending.fd, -1);
        temporary = std::exchange(pending.temporary, {});
        pending.target.clear();
    }
    if (fd >= 0) ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

bool FileBatch::Write(const std::string& target, std::span<const std::uint8_t> bytes) {
    const std::optional<std::size_t> file = Open(target);
    if (!file) {
        failed_ = true;
        return false;
    }
    const bool written = Append(*file, bytes);
    const int error = errno;
    const bool closed = Close(*file);
    errno = error;
    return written && closed;
}

bool FileBatch::Finish() {
    // Called once every writer is done; the lock is for what they left.
    const std::lock_guard<BriefMutex> guard(lock_);
    syncs_ = 0;
    for (Pending& file : files_)
        if (file.fd >= 0 && ::close(std::exchange(file.fd, -1)) != 0) failed_ = true;
    if (failed_) {
        AbandonLocked();
        return false;
    }
    if (!earlySync_.Wait()) failed_ = true;
    // The data of every file is on the disk before any of them takes its
    // target's place. A lone file needs only its own data synced, not the
    // whole file system's; else one sync per file system, the early syncs
    // having left little for it to write.
    const Pending* lone = nullptr;
    std::size_t kept = 0;
    for (const Pending& file : files_) {
        if (file.temporary.empty()) continue;  // discarded
        lone = &file;
        ++kept;
    }
    if (kept == 1) {
        ++syncs_;
        const int fd = ::open(lone->temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) failed_ = true;
        if (fd >= 0) ::close(fd);
    } else if (kept > 1) {
        for (int fd : syncHandles_) {
            ++syncs_;
            if (::syncfs(fd) != 0) failed_ = true;
        }
    }
    for (int fd : syncHandles_) ::close(fd);
    syncHandles_.clear();
    syncDevices_.clear();
    syncFolders_.clear();
    if (failed_) {
        AbandonLocked();
        return false;
    }
    // The folders that keep a file: the others are tried for emptiness.
    std::unordered_set<std::string> holding;
    for (const Pending& file : files_)
        if (!file.temporary.empty()) holding.insert(FolderOf(file.temporary));
    bool renamed = true;
    for (Pending& file : files_) {
        if (file.target.empty()) continue;  // discarded, or written under its own name
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            ::unlink(file.temporary.c_str());
            renamed = false;
        }
    }
    files_.clear();
    // Folders made for files that were then refused hold nothing: they go.
    // The others take their names, outermost first.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
        if (!holding.count(it->path)) ::rmdir(it->path.c_str());
    for (const MadeFolder& made : madeFolders_) {
        if (made.target.empty() || ::access(made.path.c_str(), F_OK) != 0) continue;
        if (!MoveInto(made.path, made.target)) {
            RemoveTemporaryFolder(made.path);
            renamed = false;
        }
    }
    madeFolders_.clear();
    knownFolders_.clear();
    devicesKnown_.clear();
    closedSinceSync_ = 0;
    return renamed;
}

void FileBatch::RemoveMadeFolders() {
    // Innermost first; a folder something else has put a file in stays,
    // unless it is still under its temporary name (then all in it is ours).
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
        if (::rmdir(it->path.c_str()) != 0 && !it->target.empty() && errno != ENOENT) RemoveTemporaryFolder(it->path);
    }
    madeFolders_.clear();
    knownFolders_.clear();
    devicesKnown_.clear();
}

void FileBatch::Abandon() {
    const std::lock_guard<BriefMutex> guard(lock_);
    AbandonLocked();
}

void FileBatch::AbandonLocked() {
    earlySync_.Wait();
    for (Pending& file : files_) {
        if (file.fd >= 0) ::close(file.fd);
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    }
    files_.clear();
    for (int fd : syncHandles_) ::close(fd);
    syncHandles_.clear();
    syncDevices_.clear();
    syncFolders_.clear();
    RemoveMadeFolders();
    closedSinceSync_ = 0;
    failed_ = false;
}

bool FileBatchPart::MakeFolders(const std::string& folder) {
    if (!folder.empty() && folder == folder_) return true;
    // A new folder inside the one the last was made in, when the batch made
    // that: nothing of anyone else's is in it, so the folder is asked of the
    // system first and only then entered in the batch's lists (one lock).
    if (!folder.empty() && parentWhere_ != parentFolder_ && FolderOf(folder) == parentFolder_) {
        std::string now = Join(parentWhere_, LeafOf(folder));
        const bool made = ::mkdir(now.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(now));
        if (!made) return false;
        batch_.EnterMadeFolder(folder, now);
        folder_ = folder;
        where_ = std::move(now);
        return true;
    }
    std::string where;
    if (!batch_.MakeFolders(folder, &where)) return false;
    // Where the folder's parent stands: where a folder made inside it is.
    parentFolder_ = FolderOf(folder);
    parentWhere_ = FolderOf(where);
    folder_ = folder;
    where_ = std::move(where);
    return true;
}

std::optional<std::size_t> FileBatchPart::Open(const std::string& target) {
    const bool inFolderMade = !folder_.empty() && FolderOf(target) == folder_;
    std::optional<FileBatch::Pending> file = batch_.Start(target, inFolderMade ? &where_ : nullptr);
    if (!file) return std::nullopt;
    // Its file system, to be synced at Finish; looked up now, as the file
    // may be dropped before the batch takes it.
    struct stat info;
    if (::fstat(file->fd, &info) == 0) file->device = info.st_dev;
    file->asked = target;
    files_.push_back(std::move(*file));
    return files_.size() - 1;
}

bool FileBatchPart::Append(std::size_t file, std::span<const std::uint8_t> bytes) {
    if (file < handedOver_ || file >= files_.size() || files_[file].fd < 0) return false;
    if (WriteAll(files_[file].fd, bytes)) return true;
    const int error = errno;
    batch_.Fail();
    errno = error;
    return false;
}

bool FileBatchPart::Close(std::size_t file) {
    if (file < handedOver_ || file >= files_.size() || files_[file].fd < 0) return false;
    if (::close(std::exchange(files_[file].fd, -1)) == 0) return true;
    const int error = errno;
    batch_.Fail();
    errno = error;
    return false;
}

void FileBatchPart::DropSince(std::size_t mark) {
    // Entries stay (discarded), so that the numbers given out keep theirs.
    for (std::size_t i = std::max(mark, handedOver_); i < files_.size(); ++i) {
        FileBatch::Pending& file = files_[i];
        if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
        file.temporary.clear();
        file.target.clear();
    }
}

void FileBatchPart::HandOver() {
    if (handedOver_ == files_.size()) return;
    std::vector<FileBatch::Pending> handed(std::make_move_iterator(files_.begin() + static_cast<std::ptrdiff_t>(handedOver_)),
                                           std::make_move_iterator(files_.end()));
    batch_.Adopt(handed);
    for (std::size_t i = handedOver_; i < files_.size(); ++i) files_[i].fd = -1;
    handedOver_ = files_.size();
}

}  // namespace kq
