#pragma once
// What the replay drivers share: whole-file reading and writing, and handing
// one input to the fuzz target the way libFuzzer does.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present when the program is built with a sanitizer: called before it exits
// on a fault.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace kq::fuzz {

using Bytes = std::vector<std::uint8_t>;

inline bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

inline bool WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// What is being replayed, written out when the process dies on it.
inline char CurrentInput[512];

inline void SayWhatFailed() {
    const std::size_t length = std::strlen(CurrentInput);
    if (length != 0 && write(STDERR_FILENO, CurrentInput, length) < 0) return;
}

inline void SayWhatFailedOnAbort(int signal) {
    SayWhatFailed();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A sanitizer report or an abort then names the input it happened on.
inline void ReportFailedInputs() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SayWhatFailed);
    std::signal(SIGABRT, SayWhatFailedOnAbort);
}

// An exactly sized copy, so that a read one past the input is caught.
inline void RunTarget(const Bytes& bytes) {
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace kq::fuzz
