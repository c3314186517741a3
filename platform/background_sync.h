#pragma once
// A sync of some file systems run on a thread of its own, so that the disk
// writes what a batch has written so far while the batch writes more. It
// only starts the disk early: what must be durable is still synced at the
// end, after the last write. Each file system is synced through a descriptor
// of its own, so that an error it meets is reported here and is still seen
// by the final sync.
#include <future>
#include <string>
#include <vector>

namespace kq {

class BackgroundSync {
public:
    BackgroundSync() = default;
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;
    ~BackgroundSync() { Wait(); }

    // Syncs the file system of each folder, in the background.
    void Start(std::vector<std::string> folders);
    bool Running() const;
    // Waits for the sync under way, if any. False when it met an error.
    bool Wait();

private:
    std::future<bool> running_;
};

}  // namespace kq
