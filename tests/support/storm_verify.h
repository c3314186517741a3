#pragma once
// StormLib's reading and checks of an archive we wrote, with the archive
// opened once for many files.
#include <StormLib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::test {

class StormReader {
public:
    explicit StormReader(const std::string& archivePath) {
        if (!SFileOpenArchive(archivePath.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive_)) archive_ = nullptr;
    }
    ~StormReader() {
        if (archive_) SFileCloseArchive(archive_);
    }
    StormReader(const StormReader&) = delete;
    StormReader& operator=(const StormReader&) = delete;
    bool IsOpen() const { return archive_ != nullptr; }

    // The file as StormLib decodes it, or nothing.
    std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const {
        HANDLE file = nullptr;
        if (!archive_ || !SFileOpenFileEx(archive_, name.c_str(), 0, &file)) return std::nullopt;
        std::vector<std::uint8_t> bytes(SFileGetFileSize(file, nullptr));
        DWORD read = 0;
        const bool ok = bytes.empty() || (SFileReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                                          read == bytes.size());
        SFileCloseFile(file);
        if (!ok) return std::nullopt;
        return bytes;
    }
    // SFileVerifyFile's flags for the file's CRC32 (VERIFY_FILE_HAS_CHECKSUM,
    // VERIFY_FILE_CHECKSUM_ERROR, ...).
    unsigned VerifyCrc(const std::string& name) const {
        if (!archive_) return VERIFY_OPEN_ERROR;
        return SFileVerifyFile(archive_, name.c_str(), SFILE_VERIFY_FILE_CRC);
    }

private:
    HANDLE archive_ = nullptr;
};

}  // namespace kq::test
