#include "platform/file_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    const std::lock_guard<std::mutex> guard(lock_);
    return files_.size();
}

bool FileBatch::MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    std::unique_lock<std::mutex> lock(lock_);
    if (knownFolders_.count(folder)) return true;
    // Outermost first; each prefix is asked of the system once a batch.
    std::string parent;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (slash != std::string::npos && folder[slash - 1] == '/') continue;
        const std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        while (!knownFolders_.count(prefix)) {
            // Another writer is making it: its answer is this one's too.
            if (makingFolders_.count(prefix)) {
                folderMade_.wait(lock);
                continue;
            }
            if (!MakeFolder(lock, prefix, parent)) return false;
        }
        if (slash == std::string::npos) return true;
        parent = prefix;
    }
}

bool FileBatch::MakeFolder(std::unique_lock<std::mutex>& lock, const std::string& prefix, const std::string& parent) {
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
        made = ::mkdir(now.c_str(), 0777) == 0;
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
                const std::lock_guard<std::mutex> guard(lock_);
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
    folderMade_.notify_all();
    if (error != 0) {
        errno = error;
        return false;
    }
    if (made) madeFolders_.push_back({now, std::move(target)});
    if (now != prefix) {
        listings_.Added(FolderOf(prefix), LeafOf(prefix));
        listings_.Created(prefix);
    }
    knownFolders_.emplace(prefix, std::move(now));
    return true;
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

std::optional<std::size_t> FileBatch::Open(const std::string& target) {
    if (target.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string folder = FolderOf(target);
    std::string where;
    bool sweep = false;
    {
        const std::lock_guard<std::mutex> guard(lock_);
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
    const std::lock_guard<std::mutex> guard(lock_);
    // Every file of a folder is on that folder's file system: the first one
    // tells which it is. Looked up as it opens, so that a file dropped later
    // still leaves its file system to be synced for the others.
    struct stat info;
    if (devicesKnown_.insert(folder).second && ::fstat(file.fd, &info) == 0 &&
        std::find(syncDevices_.begin(), syncDevices_.end(), info.st_dev) == syncDevices_.end()) {
        // A descriptor of its own, kept open so that Finish can sync that
        // file system.
        const int handle = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
        if (handle >= 0) {
            syncDevices_.push_back(info.st_dev);
            syncHandles_.push_back(handle);
            syncFolders_.push_back(FolderOf(file.temporary));
        }
    }
    listings_.Added(folder, LeafOf(target));
    files_.push_back(std::move(file));
    return files_.size() - 1;
}

bool FileBatch::Append(std::size_t file, std::span<const std::uint8_t> bytes) {
    int fd = -1;
    {
        const std::lock_guard<std::mutex> guard(lock_);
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
        const std::lock_guard<std::mutex> guard(lock_);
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
        const std::lock_guard<std::mutex> guard(lock_);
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
    const std::lock_guard<std::mutex> guard(lock_);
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
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->path.c_str());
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
    const std::lock_guard<std::mutex> guard(lock_);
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

std::optional<std::size_t> FileBatchPart::Open(const std::string& target) {
    const std::optional<std::size_t> file = batch_.Open(target);
    if (file) files_.push_back(*file);
    return file;
}

void FileBatchPart::DropSince(std::size_t mark) {
    for (std::size_t i = mark; i < files_.size(); ++i) batch_.Discard(files_[i]);
    if (mark < files_.size()) files_.resize(mark);
}

}  // namespace kq
