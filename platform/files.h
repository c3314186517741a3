#pragma once
// Files and directories on the local file system (POSIX).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kq {

// A file opened for reading. Move-only; closes itself.
class InputFile {
public:
    static std::optional<InputFile> Open(const std::string& path);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Size in bytes, or nullopt when it cannot be determined.
    std::optional<std::uint64_t> Size() const;
    bool Seek(std::uint64_t offset);
    // Reads up to buffer.size() bytes, retrying short reads; returns the
    // count read (less only at the end of the file or on an error).
    std::size_t Read(std::span<std::uint8_t> buffer);
    // Reads at an absolute offset without moving the position.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer);
    int Descriptor() const { return fd_; }
    // Gives up ownership of the descriptor.
    int Release();
    bool Close();

private:
    explicit InputFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Writes a new file beside `target` and renames it over the target only on
// Commit, so a failed write never loses the old copy.
class ReplacingFileWriter {
public:
    ReplacingFileWriter() = default;
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;
    ~ReplacingFileWriter();  // abandons an uncommitted file

    bool Open(const std::string& target);
    bool Write(std::span<const std::uint8_t> bytes);
    // Writes over bytes already written (a header filled in at the end).
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    bool Commit();
    void Abandon();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates one directory; false when it exists already or cannot be made.
bool MakeDirectory(const std::string& path);
// Creates every missing directory of `path` (a directory path).
bool MakeDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes an empty directory.
bool RemoveDirectory(const std::string& path);
std::string WorkingDirectory();

}  // namespace kq
