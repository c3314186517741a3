/*
 * Redraws one counter line in place with a carriage return; lastShown_ both spaces the prints and
 * marks a line still to be ended.
 */
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace kq::cli {

TerminalProgress::TerminalProgress(std::string_view command, std::size_t total)
    : command_(command), total_(total), terminal_(::isatty(2) == 1) {}

void TerminalProgress::Step(std::size_t done) {
    if (!terminal_) return;
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // The final count skips the 100 ms wait, so the line can end on 10/10.
    if (done != total_ && now - lastShown_ < 100) return;
    lastShown_ = now;
    std::fprintf(stderr, "\rquillet %s: %zu/%zu files", command_.c_str(), done, total_);
    std::fflush(stderr);
}

void TerminalProgress::Done() {
    if (terminal_ && lastShown_ != 0) std::fprintf(stderr, "\n");
    // Cleared so that the destructor's later call prints no second newline.
    lastShown_ = 0;
}

}  // namespace kq::cli
