#include "tests/support/storm_archive.h"

#include <StormLib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace kq::test {
namespace {

constexpr DWORD kSectorSize = 0x1000;

// StormLib closes descriptor 0 on some paths (a handle it never opened). If
// 0 were free, the reader under test could get it for an archive and lose it
// on the next StormLib call; so 0 is kept open on /dev/null around each call.
void OccupyDescriptorZero() {
    if (fcntl(0, F_GETFD) != -1) return;
    int fd = open("/dev/null", O_RDONLY);
    if (fd > 0) close(fd);  // 0 was taken meanwhile; nothing to keep
}

struct DescriptorZeroGuard {
    DescriptorZeroGuard() { OccupyDescriptorZero(); }
    ~DescriptorZeroGuard() { OccupyDescriptorZero(); }
};

// Closes a StormLib handle on every way out.
class StormHandle {
public:
    explicit StormHandle(bool (*close)(HANDLE)) : close_(close) {}
    ~StormHandle() {
        if (handle_) close_(handle_);
    }
    StormHandle(const StormHandle&) = delete;
    StormHandle& operator=(const StormHandle&) = delete;

    HANDLE* Out() { return &handle_; }
    HANDLE Get() const { return handle_; }
    // Closes now and reports whether closing succeeded (an archive is only
    // written out when it is closed).
    bool Close() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return !handle || close_(handle);
    }

private:
    bool (*close_)(HANDLE);
    HANDLE handle_ = nullptr;
};

bool CloseArchive(HANDLE h) { return SFileCloseArchive(h); }
bool CloseFile(HANDLE h) { return SFileCloseFile(h); }
// A file being written is released by finishing it, on success or not.
bool FinishFile(HANDLE h) { return SFileFinishFile(h); }
bool CloseFind(HANDLE h) { return SFileFindClose(h); }

bool OpenForReading(const std::string& archivePath, StormHandle& archive) {
    return SFileOpenArchive(archivePath.c_str(), 0, MPQ_OPEN_READ_ONLY, archive.Out());
}

bool AddEntry(HANDLE archive, const StormEntry& entry) {
    StormHandle file(FinishFile);
    if (!SFileCreateFile(archive, entry.name.c_str(), 0, static_cast<DWORD>(entry.bytes.size()), 0,
                         entry.flags | MPQ_FILE_REPLACEEXISTING, file.Out())) {
        return false;
    }
    // A sector is compressed with the method of the write that completes it,
    // so sector 0 gets a write of its own when its method differs.
    std::size_t done = 0;
    if (entry.firstSectorCompression && !entry.bytes.empty()) {
        done = std::min<std::size_t>(entry.bytes.size(), kSectorSize);
        if (!SFileWriteFile(file.Get(), entry.bytes.data(), static_cast<DWORD>(done), *entry.firstSectorCompression)) {
            return false;
        }
    }
    if (done < entry.bytes.size() &&
        !SFileWriteFile(file.Get(), entry.bytes.data() + done, static_cast<DWORD>(entry.bytes.size() - done),
                        entry.compression)) {
        return false;
    }
    return file.Close();
}

bool IsPowerOfTwo(std::uint32_t v) { return v >= 2 && (v & (v - 1)) == 0; }

}  // namespace

bool MakeStormArchive(const std::string& path, const std::vector<StormEntry>& entries, bool withListfile,
                      std::uint32_t hashTableSize, std::uint32_t listfileFlags) {
    DescriptorZeroGuard zeroGuard;
    if (hashTableSize != 0 && !IsPowerOfTwo(hashTableSize)) return false;
    std::error_code error;
    std::filesystem::remove(path, error);  // StormLib will not create over a file
    if (error) return false;

    SFILE_CREATE_MPQ create{};
    create.cbSize = sizeof(create);
    create.dwMpqVersion = MPQ_FORMAT_VERSION_1;
    create.dwFileFlags1 = withListfile ? listfileFlags : 0;
    create.dwSectorSize = kSectorSize;
    // StormLib makes the hash table the smallest power of two above the
    // file limit.
    const auto wanted = static_cast<std::uint32_t>(entries.size() + 1);
    create.dwMaxFileCount = hashTableSize != 0 ? hashTableSize - 1 : std::max<std::uint32_t>(15, wanted);

    StormHandle archive(CloseArchive);
    if (!SFileCreateArchive2(path.c_str(), &create, archive.Out())) return false;
    for (const StormEntry& entry : entries) {
        if (!AddEntry(archive.Get(), entry)) return false;
    }
    return archive.Close();
}

bool StormEditArchive(const std::string& path, const std::vector<std::string>& removed,
                      const std::vector<StormEntry>& added) {
    DescriptorZeroGuard zeroGuard;
    StormHandle archive(CloseArchive);
    if (!SFileOpenArchive(path.c_str(), 0, 0, archive.Out())) return false;
    for (const std::string& name : removed) {
        if (!SFileRemoveFile(archive.Get(), name.c_str(), 0)) return false;
    }
    for (const StormEntry& entry : added) {
        if (!AddEntry(archive.Get(), entry)) return false;
    }
    return archive.Close();
}

std::optional<std::vector<std::uint8_t>> StormReadFile(const std::string& archivePath, const std::string& name) {
    DescriptorZeroGuard zeroGuard;
    StormHandle archive(CloseArchive);
    if (!OpenForReading(archivePath, archive)) return std::nullopt;
    StormHandle file(CloseFile);
    if (!SFileOpenFileEx(archive.Get(), name.c_str(), SFILE_OPEN_FROM_MPQ, file.Out())) return std::nullopt;
    const DWORD size = SFileGetFileSize(file.Get(), nullptr);
    if (size == SFILE_INVALID_SIZE) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    DWORD read = 0;
    if (size != 0 && (!SFileReadFile(file.Get(), bytes.data(), size, &read, nullptr) || read != size)) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::string> StormListFiles(const std::string& archivePath) {
    DescriptorZeroGuard zeroGuard;
    std::vector<std::string> names;
    StormHandle archive(CloseArchive);
    if (!OpenForReading(archivePath, archive)) return names;
    SFILE_FIND_DATA found{};
    StormHandle find(CloseFind);
    *find.Out() = SFileFindFirstFile(archive.Get(), "*", &found, nullptr);
    if (!find.Get()) return names;
    do {
        names.emplace_back(found.cFileName);
    } while (SFileFindNextFile(find.Get(), &found));
    return names;
}

bool StormExtractFile(const std::string& archivePath, const std::string& name, const std::string& outPath) {
    DescriptorZeroGuard zeroGuard;
    StormHandle archive(CloseArchive);
    if (!OpenForReading(archivePath, archive)) return false;
    return SFileExtractFile(archive.Get(), name.c_str(), outPath.c_str(), SFILE_OPEN_FROM_MPQ);
}

}  // namespace kq::test

static_assert(kq::test::ImplodedListfile == (MPQ_FILE_EXISTS | MPQ_FILE_IMPLODE));
static_assert(kq::test::StormDefaultListfile == MPQ_FILE_DEFAULT_INTERNAL);
