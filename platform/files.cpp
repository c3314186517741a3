/*
 * Wraps POSIX descriptors for reading and for replacing files, and adds small path helpers. The
 * reader and the writer each own one descriptor, with -1 meaning none, and the calls that need a
 * descriptor report failure without one. A replacement goes through Open, then writes, then
 * Commit; the target's name is touched only by the rename in Commit. A failed write or commit runs
 * Abandon, so the next file needs a new Open.
 */
#include "platform/files.h"

#include "platform/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

namespace kq {

namespace {

// off_t is signed, so a larger offset would turn negative in the cast.
bool FitsOffset(std::uint64_t offset) {
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

// write may take fewer bytes than offered: if 4096 of 10000 go out, the next round offers the
// remaining 5904. False can leave part of the bytes in the file.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    // A directory opens for reading on POSIX but is no file to read.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return InputFile(fd);
}

// The source is left at -1, so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InputFile::~InputFile() { Close(); }

std::optional<std::uint64_t> InputFile::Size() const {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool InputFile::Seek(std::uint64_t offset) {
    if (fd_ < 0 || !FitsOffset(offset)) return false;
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

namespace {

// Reads until the buffer is full, the file ends or a read fails; a read cut
// short by a signal is tried again. readOnce(done) reads into the buffer from
// byte `done` on and answers as read(2) does.
template <class ReadOnce>
std::size_t ReadFully(std::span<std::uint8_t> buffer, ReadOnce readOnce) {
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t got = readOnce(total);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

std::size_t InputFile::Read(std::span<std::uint8_t> buffer) {
    if (fd_ < 0) return 0;
    return ReadFully(buffer, [&](std::size_t done) { return ::read(fd_, buffer.data() + done, buffer.size() - done); });
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    if (fd_ < 0) return 0;
    return ReadFully(buffer, [&](std::size_t done) -> ssize_t {
        const std::uint64_t position = offset + done;
        // The sum can wrap past the 64-bit range, which shows as a position below the offset.
        // EINVAL rather than EINTR makes ReadFully stop and return the bytes read so far.
        if (position < offset || !FitsOffset(position)) {
            errno = EINVAL;
            return -1;
        }
        return ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(position));
    });
}

int InputFile::Release() { return std::exchange(fd_, -1); }

bool InputFile::Close() {
    if (fd_ < 0) return true;
    // No retry on EINTR: Linux releases the descriptor either way.
    return ::close(std::exchange(fd_, -1)) == 0;
}

ReplacingFileWriter::~ReplacingFileWriter() { Abandon(); }

bool ReplacingFileWriter::Open(const std::string& target) {
    Abandon();
    if (target.empty()) return false;
    const std::size_t slash = target.rfind('/');
    // The folder part of the target: "a/b" gives "a", "/b" keeps the root as "/", and a bare name
    // gives an empty string.
    RemoveDeadTemporaries(slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash));
    fd_ = CreateTemporaryBeside(target, temporary_);
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    target_ = target;
    return true;
}

bool ReplacingFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    if (WriteAll(fd_, bytes)) return true;
    // A file with a hole in it must never replace the target.
    Abandon();
    return false;
}

// pwrite leaves the file position alone, so a later Write continues where the last one ended.
bool ReplacingFileWriter::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || !FitsOffset(offset)) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            Abandon();
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool ReplacingFileWriter::Commit() {
    if (fd_ < 0) return false;
    bool written = ::fsync(fd_) == 0;
    // The close comes first in the condition so that it runs even when the sync failed. The
    // descriptor is already -1 if Abandon follows, so it is not closed twice.
    written = ::close(std::exchange(fd_, -1)) == 0 && written;
    if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return false;
    }
    // With the name forgotten, the Abandon in the destructor or the next Open has nothing to
    // unlink.
    temporary_.clear();
    target_.clear();
    return true;
}

// Harmless to repeat: after the first call there is no descriptor or name left to act on.
void ReplacingFileWriter::Abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    target_.clear();
}

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool PathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return true;
    // Starting at 1 skips a leading slash, which would give an empty prefix. "a/b/c" makes "a",
    // then "a/b", and the call after the loop makes the whole path.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') continue;
        std::string prefix = path.substr(0, slash);
        // A plain file in the way also gives EEXIST here; the mkdir below it then fails.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string WorkingDirectory() {
    std::string buffer(256, '\0');
    while (true) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // ERANGE means the buffer was too small, so it doubles from 256 to 512 and so on; other
        // errors return an empty string.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kq
