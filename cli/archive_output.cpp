/*
 * Shows a command's progress as one line on standard error, which Step rewrites in place and Done
 * ends, both silent when it is not a terminal, and turns a compression's name into its value, or
 * nullopt for other names.
 */
#include "cli/archive_output.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace kq::cli {

PackProgress::PackProgress(std::string_view command, std::size_t total)
    : command_(command), total_(total), terminal_(::isatty(2) == 1) {}

void PackProgress::Step(std::size_t done) {
    if (!terminal_) return;
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // The final count is shown even within 100 ms of the last one, so the line ends at
    // total/total.
    if (done != total_ && now - lastShown_ < 100) return;
    lastShown_ = now;
    std::fprintf(stderr, "\rquillet %s: %zu/%zu files", command_.c_str(), done, total_);
    std::fflush(stderr);
}

void PackProgress::Done() {
    // A lastShown_ of 0 means that no line was begun.
    if (terminal_ && lastShown_ != 0) std::fprintf(stderr, "\n");
}

std::optional<MpqCompression> CompressionNamed(std::string_view name) {
    if (name == "implode") return MpqCompression::Implode;
    if (name == "zlib") return MpqCompression::Zlib;
    if (name == "bzip2") return MpqCompression::Bzip2;
    if (name == "none") return MpqCompression::None;
    return std::nullopt;
}

}  // namespace kq::cli
