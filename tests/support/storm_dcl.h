#pragma once
// StormLib's own DCL implode and explode (its bundled PKWARE library), as
// the independent second implementation for tests and benchmarks.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

extern "C" {
unsigned int implode(unsigned int (*read)(char* buffer, unsigned int* size, void* param),
                     void (*write)(char* buffer, unsigned int* size, void* param), char* work, void* param,
                     unsigned int* type, unsigned int* dictionarySize);
unsigned int explode(unsigned int (*read)(char* buffer, unsigned int* size, void* param),
                     void (*write)(char* buffer, unsigned int* size, void* param), char* work, void* param);
}

namespace kq::test {

namespace storm_dcl_detail {
struct Pipe {
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    std::vector<std::uint8_t>* output = nullptr;
};
inline unsigned int Read(char* buffer, unsigned int* size, void* param) {
    auto& pipe = *static_cast<Pipe*>(param);
    const std::size_t count = std::min<std::size_t>(*size, pipe.input.size() - pipe.position);
    if (count) std::memcpy(buffer, pipe.input.data() + pipe.position, count);
    pipe.position += count;
    return static_cast<unsigned int>(count);
}
inline void Write(char* buffer, unsigned int* size, void* param) {
    auto& pipe = *static_cast<Pipe*>(param);
    pipe.output->insert(pipe.output->end(), buffer, buffer + *size);
}
// Both work areas fit (the library's are about 36 KB and 13 KB).
inline constexpr std::size_t WorkSize = 1 << 16;
}  // namespace storm_dcl_detail

// mode 0 binary, 1 ASCII; dictionarySize 1024, 2048 or 4096.
inline std::vector<std::uint8_t> StormImplode(std::span<const std::uint8_t> input, unsigned mode,
                                              unsigned dictionarySize) {
    std::vector<std::uint8_t> out;
    std::vector<char> work(storm_dcl_detail::WorkSize);
    storm_dcl_detail::Pipe pipe{input, 0, &out};
    unsigned type = mode, size = dictionarySize;
    implode(storm_dcl_detail::Read, storm_dcl_detail::Write, work.data(), &pipe, &type, &size);
    return out;
}

// The exploded bytes, and whether the library reported success (0).
inline std::vector<std::uint8_t> StormExplode(std::span<const std::uint8_t> input, bool* ok = nullptr) {
    std::vector<std::uint8_t> out;
    std::vector<char> work(storm_dcl_detail::WorkSize);
    storm_dcl_detail::Pipe pipe{input, 0, &out};
    const unsigned result = explode(storm_dcl_detail::Read, storm_dcl_detail::Write, work.data(), &pipe);
    if (ok) *ok = result == 0;
    return out;
}

}  // namespace kq::test
