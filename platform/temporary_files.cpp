/*
 * Makes hidden files and folders beside a target, under names that end in a marker, the process id
 * and six hex digits, and clears away those whose process is gone. Both create functions go
 * through MakeBeside, which tries new names until the system call succeeds. RemoveDeadTemporaries
 * gets the process id back through TemporaryFileOwner, so the format MakeBeside prints and the
 * parsing there must change together.
 */
#include "platform/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kq {

namespace {

constexpr std::string_view Marker = ".quillet-";
// Must agree with the %06llx in MakeBeside, where a 24-bit value prints as exactly six digits.
constexpr std::size_t SuffixDigits = 6;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool ProcessGone(std::uint32_t pid) {
    // Signal 0 delivers nothing and only checks that the process exists. An id that has since been
    // reused counts as alive, so those leftovers stay.
    if (pid == static_cast<std::uint32_t>(::getpid())) return false;
    // EPERM means it exists under another user: not ours to judge.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Tries hidden names beside `target` until `make` succeeds with one (or
// fails for another reason than the name being taken).
template <typename Make>
int MakeBeside(const std::string& target, std::string& pathOut, Make make) {
    const std::size_t slash = target.rfind('/');
    // Keeps the slash, so "a/b.txt" gives "a/" and the new name lands in the target's own folder,
    // where a rename stays on one file system. A bare name gives an empty prefix, the working
    // directory.
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Shortened so that a name near the length limit still has room for the
    // dot and the suffix.
    const std::string name = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    const auto pid = static_cast<unsigned long>(::getpid());

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The seed only makes clashes rare. Uniqueness comes from `make`, which must fail with EEXIST
    // when the name is taken.
    std::uint64_t seed = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                         (static_cast<std::uint64_t>(pid) << 40) ^ reinterpret_cast<std::uintptr_t>(&pathOut);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[48];
        // At most 9 marker characters, 20 digits, a dash, 6 hex digits and the terminator: 37 of
        // the 48 bytes.
        std::snprintf(suffix, sizeof suffix, "%.*s%lu-%06llx", static_cast<int>(Marker.size()), Marker.data(), pid,
                      static_cast<unsigned long long>((seed >> 40) & 0xFFFFFF));
        std::string candidate = directory + "." + name + suffix;
        const int result = make(candidate);
        // Covers both callers: open gives a descriptor, mkdir gives 0. `pathOut` is set only here,
        // so a failure leaves it as it was.
        if (result >= 0) {
            pathOut = std::move(candidate);
            return result;
        }
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    return -1;
}

// Removes the folder `name` in `parent` and everything below it; symbolic
// links are removed, never followed.
void RemoveTreeAt(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // On success the stream owns `fd` and closedir closes it; the plain close is only for when
        // fdopendir fails.
        if (DIR* dir = ::fdopendir(fd)) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string_view n(entry->d_name);
                if (n == "." || n == "..") continue;
                // Unlinking comes first, so a link goes without being opened. A folder refuses
                // with EISDIR or, on some systems, EPERM, and is then emptied by the recursive
                // call.
                if (::unlinkat(fd, entry->d_name, 0) != 0 && (errno == EISDIR || errno == EPERM))
                    RemoveTreeAt(fd, entry->d_name);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& pathOut) {
    return MakeBeside(target, pathOut, [](const std::string& candidate) {
        return ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
}

bool CreateTemporaryFolderBeside(const std::string& target, std::string& pathOut) {
    return MakeBeside(target, pathOut, [](const std::string& candidate) { return ::mkdir(candidate.c_str(), 0777); }) == 0;
}

void RemoveTemporaryFolder(const std::string& path) { RemoveTreeAt(AT_FDCWD, path.c_str()); }

// Parses from the end: in ".a.txt.quillet-123-0a1b2c" the last dash is at 18 and the marker at 6,
// so the digits are the three characters from 15 and the answer is 123.
std::uint32_t TemporaryFileOwner(std::string_view fileName) {
    if (fileName.size() < 2 || fileName[0] != '.') return 0;
    if (fileName.size() < SuffixDigits + 1) return 0;
    const std::size_t dash = fileName.size() - SuffixDigits - 1;
    if (fileName[dash] != '-') return 0;
    for (std::size_t i = dash + 1; i < fileName.size(); ++i)
        if (!IsHex(fileName[i])) return 0;
    // The last marker counts, so a target whose own name contains the marker still gives the right
    // id.
    const std::size_t marker = fileName.rfind(Marker, dash);
    if (marker == std::string_view::npos || marker == 0) return 0;
    const std::string_view digits = fileName.substr(marker + Marker.size(), dash - marker - Marker.size());
    // Nine digits reach at most 999999999, which fits both the 32-bit sum and a signed pid_t.
    if (digits.empty() || digits.size() > 9) return 0;
    std::uint32_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return pid;
}

int RemoveDeadTemporaries(const std::string& directory) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return 0;
    int removed = 0;
    // This descriptor belongs to `dir` and is closed with it. Deleting relative to it avoids
    // building a full path for each entry.
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') continue;
        const std::uint32_t owner = TemporaryFileOwner(entry->d_name);
        if (owner == 0 || !ProcessGone(owner)) continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        } else if (errno == EISDIR || errno == EPERM) {
            // A folder a dead batch was filling before it would have
            // renamed it into place.
            RemoveTreeAt(dirFd, entry->d_name);
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

}  // namespace kq
