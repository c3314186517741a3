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

bool FileBatch::MakeFolders(const std::string& folder) {
    if (folder.empty() || knownFolders_.count(folder)) return true;
    // Outermost first; each prefix is asked of the system once a batch.
    std::string parent;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (slash != std::string::npos && folder[slash - 1] == '/') continue;
        const std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        auto known = knownFolders_.find(prefix);
        if (known == knownFolders_.end()) {
            // Where the parent stands now: a folder made by the batch is
            // still under its temporary name.
            auto above = knownFolders_.find(parent);
            const bool insideMade = above != knownFolders_.end() && above->second != parent;
            std::string now;
            if (insideMade) {
                now = Join(above->second, LeafOf(prefix));
                if (::mkdir(now.c_str(), 0777) != 0) return false;
                madeFolders_.push_back({now, {}});
            } else {
                struct stat info;
                if (::stat(prefix.c_str(), &info) == 0) {
                    if (!S_ISDIR(info.st_mode)) {
                        errno = ENOTDIR;
                        return false;
                    }
                    now = prefix;
                } else {
                    if (errno != ENOENT) return false;
                    SweepOnce(FolderOf(prefix));
                    if (!CreateTemporaryFolderBeside(prefix, now)) return false;
                    madeFolders_.push_back({now, prefix});
                }
            }
            if (now != prefix) {
                listings_.Added(FolderOf(prefix), LeafOf(prefix));
                listings_.Created(prefix);
            }
            known = knownFolders_.emplace(prefix, std::move(now)).first;
        }
        if (slash == std::string::npos) return true;
        parent = prefix;
    }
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

void FileBatch::SweepOnce(const std::string& folder) {
    if (swept_.insert(folder).second) RemoveDeadTemporaries(folder);
}

std::optional<std::size_t> FileBatch::Open(const std::string& target) {
    if (target.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string folder = FolderOf(target);
    Pending file;
    const std::string where = Where(folder);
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
        SweepOnce(folder);
        file.target = target;
        file.fd = CreateTemporaryBeside(target, file.temporary);
    }
    if (file.fd < 0) {
        // A name the system refuses is that file's failure; a disk that is
        // full or failing is the batch's.
        if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EROFS) failed_ = true;
        return std::nullopt;
    }
    file.firstInFolder = devicesKnown_.insert(folder).second;
    listings_.Added(folder, LeafOf(target));
    files_.push_back(std::move(file));
    return files_.size() - 1;
}

bool FileBatch::Append(std::size_t file, std::span<const std::uint8_t> bytes) {
    if (file >= files_.size() || files_[file].fd < 0) return false;
    if (WriteAll(files_[file].fd, bytes)) return true;
    const int error = errno;
    failed_ = true;
    errno = error;
    return false;
}

bool FileBatch::Close(std::size_t file) {
    if (file >= files_.size() || files_[file].fd < 0) return false;
    const int fd = std::exchange(files_[file].fd, -1);
    if (!syncHandles_.empty() && ++closedSinceSync_ >= earlySyncEvery_) StartEarlySync();
    // Every file of a folder is on that folder's file system: the first one
    // tells which it is.
    struct stat info;
    if (files_[file].firstInFolder && ::fstat(fd, &info) == 0 &&
        std::find(syncDevices_.begin(), syncDevices_.end(), info.st_dev) == syncDevices_.end()) {
        // Kept open so that Finish can sync that file system.
        syncDevices_.push_back(info.st_dev);
        syncHandles_.push_back(fd);
        syncFolders_.push_back(FolderOf(files_[file].temporary));
        return true;
    }
    if (::close(fd) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

void FileBatch::StartEarlySync() {
    if (earlySync_.Running()) return;  // the next file tries again
    closedSinceSync_ = 0;
    earlySync_.Start(syncFolders_);
}

void FileBatch::Discard(std::size_t file) {
    if (file >= files_.size()) return;
    Pending& pending = files_[file];
    if (pending.fd >= 0) ::close(std::exchange(pending.fd, -1));
    if (!pending.temporary.empty()) ::unlink(pending.temporary.c_str());
    pending.temporary.clear();
    pending.target.clear();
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
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].fd >= 0) Close(i);
    if (failed_) {
        Abandon();
        return false;
    }
    if (!earlySync_.Wait()) failed_ = true;
    // One sync per file system: the data of every file is on the disk
    // before any of them takes its target's place. The early syncs left
    // little for it to write.
    for (int fd : syncHandles_) {
        if (::syncfs(fd) != 0) failed_ = true;
    }
    for (int fd : syncHandles_) ::close(fd);
    syncHandles_.clear();
    syncDevices_.clear();
    syncFolders_.clear();
    if (failed_) {
        Abandon();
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
    failed_ = false;
}

}  // namespace kq
