#include "platform/file_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/temporary_files.h"

namespace kq {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash == 0 ? 1 : slash);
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

}  // namespace

FileBatch::~FileBatch() { Abandon(); }

bool FileBatch::MakeFolders(const std::string& folder) {
    if (folder.empty() || knownFolders_.count(folder)) return true;
    // Outermost first; each prefix is asked of the system once a batch.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (slash != std::string::npos && folder[slash - 1] == '/') continue;
        if (!knownFolders_.count(prefix)) {
            if (::mkdir(prefix.c_str(), 0777) == 0) {
                madeFolders_.push_back(prefix);
                const std::size_t cut = prefix.rfind('/');
                listings_.Added(cut == std::string::npos ? std::string() : prefix.substr(0, cut == 0 ? 1 : cut),
                                cut == std::string::npos ? prefix : prefix.substr(cut + 1));
                listings_.Created(prefix);
            } else {
                struct stat info;
                if (errno != EEXIST || ::stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                    if (errno == EEXIST) errno = ENOTDIR;
                    return false;
                }
            }
            knownFolders_.insert(prefix);
        }
        if (slash == std::string::npos) return true;
    }
}

void FileBatch::SweepOnce(const std::string& target) {
    const std::string folder = FolderOf(target);
    if (swept_.insert(folder).second) RemoveDeadTemporaries(folder);
}

std::optional<std::size_t> FileBatch::Open(const std::string& target) {
    if (target.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    SweepOnce(target);
    Pending file;
    file.target = target;
    file.fd = CreateTemporaryBeside(target, file.temporary);
    if (file.fd < 0) {
        // A name the system refuses is that file's failure; a disk that is
        // full or failing is the batch's.
        if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EROFS) failed_ = true;
        return std::nullopt;
    }
    const std::size_t cut = target.rfind('/');
    listings_.Added(FolderOf(target), cut == std::string::npos ? target : target.substr(cut + 1));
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
    struct stat info;
    if (::fstat(fd, &info) == 0 &&
        std::find(syncDevices_.begin(), syncDevices_.end(), info.st_dev) == syncDevices_.end()) {
        // Kept open so that Finish can sync that file system.
        syncDevices_.push_back(info.st_dev);
        syncHandles_.push_back(fd);
        return true;
    }
    if (::close(fd) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

void FileBatch::Discard(std::size_t file) {
    if (file >= files_.size()) return;
    Pending& pending = files_[file];
    if (pending.fd >= 0) ::close(std::exchange(pending.fd, -1));
    ::unlink(pending.temporary.c_str());
    pending.temporary.clear();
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
    // One sync per file system: the data of every file is on the disk
    // before any of them takes its target's place.
    for (int fd : syncHandles_) {
        if (::syncfs(fd) != 0) failed_ = true;
    }
    for (int fd : syncHandles_) ::close(fd);
    syncHandles_.clear();
    syncDevices_.clear();
    if (failed_) {
        Abandon();
        return false;
    }
    bool renamed = true;
    for (Pending& file : files_) {
        if (file.temporary.empty()) continue;  // discarded
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            ::unlink(file.temporary.c_str());
            renamed = false;
        }
    }
    files_.clear();
    // Folders made for files that were then refused hold nothing: they go.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
    knownFolders_.clear();
    return renamed;
}

void FileBatch::Abandon() {
    for (Pending& file : files_) {
        if (file.fd >= 0) ::close(file.fd);
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    }
    files_.clear();
    for (int fd : syncHandles_) ::close(fd);
    syncHandles_.clear();
    syncDevices_.clear();
    // Innermost first; a folder something else has put a file in stays.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
    knownFolders_.clear();
    failed_ = false;
}

}  // namespace kq
