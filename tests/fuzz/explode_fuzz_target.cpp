// Fuzz target for Explode: the bytes are one imploded stream, read in
// pieces of any size the read callback chooses (the first input byte picks
// it). The output must come in blocks of 4096 and then one of the rest, and
// the result code must agree with what was written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "archive/explode.h"

namespace {

[[noreturn]] void Fail(const char* what, std::uint32_t number) {
    std::fprintf(stderr, "explode fuzz target: %s (%u)\n", what, number);
    std::abort();
}

struct Transfer {
    std::span<const std::uint8_t> source;
    std::uint32_t piece;
    std::uint64_t written = 0;
    std::uint32_t writes = 0;
    bool ended = false;  // a write of fewer than 4096 bytes came
};

std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& t = *static_cast<Transfer*>(userData);
    if (size != 2048) Fail("explode asked for other than 2048 bytes", size);
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>({std::size_t{size}, std::size_t{t.piece}, t.source.size()}));
    if (count) std::memcpy(buffer, t.source.data(), count);
    t.source = t.source.subspan(count);
    return count;
}

void Write(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& t = *static_cast<Transfer*>(userData);
    if (t.ended) Fail("a write after the last", size);
    if (size > 4096) Fail("a block larger than 4096", size);
    if (size < 4096) t.ended = true;
    // Touch every byte handed out, so that a block reaching past its window
    // is caught.
    std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) sum = static_cast<std::uint8_t>(sum + buffer[i]);
    if (sum == 0 && size == 1 && buffer[0] != 0) Fail("impossible", 0);
    t.written += size;
    ++t.writes;
}

alignas(16) std::uint8_t WorkArea[kq::ExplodeWorkAreaSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // 1 .. 2048 bytes a read, mostly whole buffers.
    const std::uint32_t piece = data[0] < 0xC0 ? 2048 : 1 + (data[0] - 0xC0) * 33;
    Transfer transfer{std::span<const std::uint8_t>(data + 1, size - 1), piece};
    const std::uint32_t result = kq::Explode(Read, Write, &transfer, WorkArea);
    switch (result) {
        case kq::ExplodeOk:
        case kq::ExplodeInputEnded:
            if (!transfer.ended) Fail("no final write", result);
            break;
        case kq::ExplodeBadDictionarySize:
        case kq::ExplodeBadLiteralMode:
        case kq::ExplodeBadData:
            if (transfer.writes != 0) Fail("a refused stream wrote", result);
            break;
        default: Fail("unknown result code", result);
    }
    return 0;
}
