#pragma once
// An archive opened for one command, closed when it goes.
#include <optional>
#include <string>

#include "archive/mpq_reader.h"
#include "platform/memory.h"

namespace kq::cli {

// A name as typed on the command line, as a game path: "/" separates
// folders as "\\" does.
std::string GameName(std::string_view typed);

class OpenedArchive {
public:
    // Reports on stderr under the command's name and returns nullopt when
    // the archive cannot be opened.
    static std::optional<OpenedArchive> Open(std::string_view command, const std::string& path);
    OpenedArchive(OpenedArchive&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
        other.handle_ = NoHandle;
    }
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;
    ~OpenedArchive();
    // Closes the archive; a file left open on it is said under the command.
    void Close(std::string_view command);

    ArchiveHandle Handle() const { return handle_; }
    const std::string& Path() const { return path_; }

    enum class ReadResult { Ok, NotInArchive, Damaged };
    // The whole file; why a damaged copy was not read goes to `faults` (when
    // given). The name may use "/" for "\\".
    ReadResult Read(std::string_view name, CountedVector<std::uint8_t>& bytes, FaultList* faults = nullptr) const;
    // Read for a command: a name not in the archive or a damaged copy is
    // reported on stderr under the command's name. Returns the command's
    // exit status.
    int ReadFor(std::string_view command, std::string_view name, CountedVector<std::uint8_t>& bytes) const;

private:
    OpenedArchive(ArchiveHandle handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ArchiveHandle handle_;
    std::string path_;
};

}  // namespace kq::cli
