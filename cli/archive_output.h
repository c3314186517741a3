#pragma once
// An archive written beside its target and renamed over it only when
// complete, so an interrupted or failed write leaves the old archive as it
// was.
#include <string>

#include "archive/mpq_writer.h"
#include "platform/files.h"

namespace kq::cli {

class ArchiveOutput final : public ArchiveSink {
public:
    bool Open(const std::string& target) { return file_.Open(target); }
    bool Append(std::span<const std::uint8_t> bytes) override { return file_.Write(bytes); }
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return file_.WriteAt(offset, bytes);
    }
    bool Commit() { return file_.Commit(); }

private:
    ReplacingFileWriter file_;
};

// Shows "NAME: done/total files" on standard error when it is a terminal,
// at most a few times a second.
class PackProgress {
public:
    PackProgress(std::string_view command, std::size_t total);
    void Step(std::size_t done);
    void Done();

private:
    std::string command_;
    std::size_t total_;
    bool terminal_;
    long long lastShown_ = 0;
};

// The compression a --compress value names.
std::optional<MpqCompression> CompressionNamed(std::string_view name);

}  // namespace kq::cli
