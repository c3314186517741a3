#include "archive/sector_decode.h"

#include <cstring>

#include "archive/adpcm.h"
#include "archive/explode.h"
#include "archive/huffman.h"

namespace kq {

namespace {

struct ExplodeTransfer {
    std::span<const std::uint8_t> source;
    std::span<std::uint8_t> destination;
    std::uint32_t written = 0;
    bool overflow = false;
};

std::uint32_t ReadCompressed(std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& t = *static_cast<ExplodeTransfer*>(userData);
    auto count = static_cast<std::uint32_t>(std::min<std::size_t>(size, t.source.size()));
    std::memcpy(buffer, t.source.data(), count);
    t.source = t.source.subspan(count);
    return count;
}

void WriteExploded(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& t = *static_cast<ExplodeTransfer*>(userData);
    std::uint32_t room = static_cast<std::uint32_t>(t.destination.size()) - t.written;
    if (size > room) {
        t.overflow = true;
        size = room;
    }
    if (size) std::memcpy(t.destination.data() + t.written, buffer, size);
    t.written += size;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> DecodeSector(std::span<std::uint8_t, SectorBufferSize> buffer,
                                                          std::uint32_t storedLength, bool hasMethodByte) {
    std::span<std::uint8_t> areas[2] = {buffer.subspan(RawAreaOffset, SectorSize),
                                        buffer.subspan(DecodeAreaOffset, SectorSize)};
    std::span<const std::uint8_t> input = areas[0].first(storedLength);
    std::uint8_t methods = MethodImplode;
    if (hasMethodByte) {
        if (input.empty()) return std::nullopt;
        methods = input[0];
        input = input.subspan(1);
    }
    constexpr std::uint8_t known = MethodImplode | MethodHuffman | MethodAdpcmMono | MethodAdpcmStereo;
    if (methods == 0 || (methods & ~known) != 0) return std::nullopt;

    // Each step reads the previous output and writes into the other area.
    int target = 1;
    auto step = [&](auto&& decode) {
        std::span<std::uint8_t> out = areas[target];
        std::uint32_t length = decode(out);
        input = out.first(length);
        target ^= 1;
    };
    bool failed = false;
    if (methods & MethodImplode) {
        step([&](std::span<std::uint8_t> out) {
            ExplodeTransfer transfer{input, out};
            auto work = buffer.subspan<ExplodeAreaOffset, ExplodeWorkAreaSize>();
            // The result code is not consulted: a stream that stops early
            // comes out short, which the caller's length check reports.
            Explode(ReadCompressed, WriteExploded, &transfer, work);
            if (transfer.overflow) failed = true;
            return transfer.written;
        });
    }
    if (!failed && (methods & MethodHuffman))
        step([&](std::span<std::uint8_t> out) { return HuffmanDecode(input, out); });
    if (!failed && (methods & MethodAdpcmMono))
        step([&](std::span<std::uint8_t> out) { return AdpcmDecode(input, 1, out); });
    if (!failed && (methods & MethodAdpcmStereo))
        step([&](std::span<std::uint8_t> out) { return AdpcmDecode(input, 2, out); });
    if (failed) return std::nullopt;
    return input;
}

}  // namespace kq
