// Fuzz target for the implode encoder: every input, imploded in the mode and
// with the dictionary its first byte picks, explodes back to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "archive/explode.h"
#include "archive/implode.h"

namespace {

[[noreturn]] void Fault(const char* what, std::size_t number) {
    std::fprintf(stderr, "implode fuzz target: %s (%zu)\n", what, number);
    std::abort();
}

struct Pipe {
    std::span<const std::uint8_t> input;
    std::vector<std::uint8_t> output;
};

std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& p = *static_cast<Pipe*>(userData);
    const std::size_t count = std::min<std::size_t>(size, p.input.size());
    if (count) std::memcpy(buffer, p.input.data(), count);
    p.input = p.input.subspan(count);
    return static_cast<std::uint32_t>(count);
}

void Write(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& p = *static_cast<Pipe*>(userData);
    p.output.insert(p.output.end(), buffer, buffer + size);
}

alignas(16) std::uint8_t WorkArea[kq::ExplodeWorkAreaSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto mode = (data[0] & 1) ? kq::ImplodeMode::Ascii : kq::ImplodeMode::Binary;
    const std::uint32_t dictionary = 1024u << ((data[0] >> 1) % 3);
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    const std::vector<std::uint8_t> stream = kq::Implode(input, mode, dictionary);
    // The format's worst case: 9 bits a byte in binary mode, 14 in ASCII,
    // plus the header and the end code.
    if (stream.size() > 2 + (input.size() * 14 + 16) / 8 + 2) Fault("a stream longer than the worst case", stream.size());
    Pipe pipe{stream, {}};
    const std::uint32_t result = kq::Explode(Read, Write, &pipe, WorkArea);
    if (result != kq::ExplodeOk) Fault("explode refused the stream", result);
    if (pipe.output.size() != input.size()) Fault("explode gave another length", pipe.output.size());
    if (!input.empty() && std::memcmp(pipe.output.data(), input.data(), input.size()) != 0)
        Fault("explode gave other bytes", 0);
    return 0;
}
