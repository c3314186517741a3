#pragma once
// An archive written beside its target and renamed over it only when
// complete, so an interrupted or failed write leaves the old archive as it
// was.
#include <optional>
#include <string>
#include <string_view>

#include "archive/mpq_writer.h"
#include "platform/files.h"

namespace kq {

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

// The compression a name gives: "implode", "zlib", "bzip2" or "none".
std::optional<MpqCompression> CompressionNamed(std::string_view name);

}  // namespace kq
