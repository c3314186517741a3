/*
 * Makes and removes scratch directories and moves whole files between disk and memory. Failures
 * are reported to GoogleTest as non-fatal, so the calling test runs on with an empty path or empty
 * contents.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kq::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data())) path_ = pattern;
    else ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
}

TempDir::~TempDir() {
    // Empty when creation failed, and then there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::path(std::string_view relative) const { return path_ + "/" + std::string(relative); }

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path target(path);
    std::error_code ignored;
    // An error here can be ignored because opening the file then fails and is reported below.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so that a failed final flush is noticed too.
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

void WriteFile(const std::string& path, std::string_view text) {
    WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kq::test
