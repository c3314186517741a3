#pragma once
// Shows "quillet CMD: done/total files" on standard error when it is a
// terminal, at most a few times a second.
#include <cstddef>
#include <string>
#include <string_view>

#include "modding/progress.h"

namespace kq::cli {

class TerminalProgress {
public:
    TerminalProgress(std::string_view command, std::size_t total);
    ~TerminalProgress() { Done(); }
    void Step(std::size_t done);
    // Ends the line (once).
    void Done();
    // A callback for the engine's writes.
    WriteProgress Callback() {
        return [this](std::size_t done, std::size_t) { Step(done); };
    }

private:
    std::string command_;
    std::size_t total_;
    bool terminal_;
    long long lastShown_ = 0;
};

}  // namespace kq::cli
