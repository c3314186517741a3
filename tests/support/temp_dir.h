#pragma once
// Scratch folders and whole-file helpers for tests.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::test {

// A fresh, empty directory under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory itself, without a trailing slash.
    const std::string& path() const { return path_; }
    // path() + "/" + relative (slash-separated).
    std::string path(std::string_view relative) const;

private:
    std::string path_;
};

// Writes the file whole, creating missing parent directories; fails the
// running test when it cannot.
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
void WriteFile(const std::string& path, std::string_view text);

// The whole file, or empty when it cannot be read (the running test fails).
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

}  // namespace kq::test
