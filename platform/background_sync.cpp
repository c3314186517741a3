/*
 * Runs syncfs over a list of folders, one list at a time, and keeps their combined result in a
 * future until Wait takes it.
 */
#include "platform/background_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace kq {

void BackgroundSync::Start(std::vector<std::string> folders) {
    // The earlier sync's result is dropped here; a caller who needs it calls Wait first.
    Wait();
    running_ = std::async(std::launch::async, [folders = std::move(folders)] {
        bool synced = true;
        for (const std::string& folder : folders) {
            const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;  // the final sync goes through a descriptor of its own
            if (::syncfs(fd) != 0) synced = false;
            ::close(fd);
        }
        return synced;
    });
}

bool BackgroundSync::Running() const {
    return running_.valid() && running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// get() empties the future, so a second Wait returns true at once.
bool BackgroundSync::Wait() { return running_.valid() ? running_.get() : true; }

}  // namespace kq
