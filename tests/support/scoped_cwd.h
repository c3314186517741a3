#pragma once
// Runs a test inside a folder: the working directory is the local (mod)
// folder of the system, so tests that touch it switch into a scratch one.
#include <unistd.h>

#include <string>

namespace kq::test {

class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& path) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) previous_ = buffer;
        ok_ = chdir(path.c_str()) == 0;
    }
    ~ScopedWorkingDirectory() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        }
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

}  // namespace kq::test
