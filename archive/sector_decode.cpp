/*
 * Undoes the compression of one sector by passing it back and forth between two 4096-byte areas of
 * the caller's buffer. The method byte selects the steps, DecodeSector runs them in a fixed order,
 * and the first failure stops the rest. Explode works through callbacks, so an ExplodeTransfer
 * carries its input and output between them. The result is a view into the buffer, not a copy.
 */
#include "archive/sector_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "archive/adpcm.h"
#include "archive/bzip2_decode.h"
#include "archive/explode.h"
#include "archive/huffman.h"
#include "archive/zlib_decode.h"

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
    if (count) std::memcpy(buffer, t.source.data(), count);
    // Dropping what was handed out makes the next call continue from there; once nothing is left,
    // the count returned is 0.
    t.source = t.source.subspan(count);
    return count;
}

void WriteExploded(const std::uint8_t* buffer, std::uint32_t size, void* userData) {
    auto& t = *static_cast<ExplodeTransfer*>(userData);
    // written never passes the destination's size, so this cannot wrap.
    std::uint32_t room = static_cast<std::uint32_t>(t.destination.size()) - t.written;
    if (size > room) {
        // The excess is dropped, but the flag turns the whole step into a failure instead of a
        // silently cut sector.
        t.overflow = true;
        size = room;
    }
    if (size) std::memcpy(t.destination.data() + t.written, buffer, size);
    t.written += size;
}

constexpr std::uint8_t KnownMethods =
    MethodBzip2 | MethodImplode | MethodZlib | MethodHuffman | MethodAdpcmMono | MethodAdpcmStereo;

// LZMA is compared as a whole byte because 0x12 equals MethodBzip2 | MethodZlib and would
// otherwise pass as those two steps.
bool IsUnsupported(std::uint8_t methods) { return methods == MethodLzma || (methods & ~KnownMethods) != 0; }

}  // namespace

DecodedSector DecodeSector(std::span<std::uint8_t, SectorBufferSize> buffer, std::uint32_t storedLength,
                           bool hasMethodByte) {
    std::span<std::uint8_t> areas[2] = {buffer.subspan(RawAreaOffset, SectorSize),
                                        buffer.subspan(DecodeAreaOffset, SectorSize)};
    std::span<const std::uint8_t> input = areas[0].first(storedLength);
    std::uint8_t methods = MethodImplode;
    if (hasMethodByte) {
        if (input.empty()) return {{}, SectorFault::Damaged, 0};
        methods = input[0];
        input = input.subspan(1);
    }
    if (IsUnsupported(methods)) return {{}, SectorFault::UnsupportedMethod, methods};
    // With no method bit set no step would run, and the stored bytes would come back as if
    // decoded.
    if (methods == 0) return {{}, SectorFault::Damaged, methods};

    // Each step reads the previous output and writes into the other area;
    // a step that fails ends the decoding.
    int target = 1;
    bool failed = false;
    auto step = [&](std::uint8_t method, auto&& decode) {
        if (failed || (methods & method) == 0) return;
        std::span<std::uint8_t> out = areas[target];
        const std::optional<std::uint32_t> length = decode(out);
        if (!length) {
            failed = true;
            return;
        }
        input = out.first(*length);
        // With methods 0x41, Huffman reads the first area and writes the second, then mono ADPCM
        // reads the second and writes the first, where the result stays.
        target ^= 1;
    };
    // input is captured by reference, so each decoder sees the previous step's output.
    step(MethodBzip2, [&](std::span<std::uint8_t> out) { return Bzip2Decode(input, out); });
    step(MethodImplode, [&](std::span<std::uint8_t> out) -> std::optional<std::uint32_t> {
        ExplodeTransfer transfer{input, out};
        auto work = buffer.subspan<ExplodeAreaOffset, ExplodeWorkAreaSize>();
        // The result code is not consulted: a stream that stops early
        // comes out short, which the caller's length check reports.
        Explode(ReadCompressed, WriteExploded, &transfer, work);
        if (transfer.overflow) return std::nullopt;
        return transfer.written;
    });
    step(MethodZlib, [&](std::span<std::uint8_t> out) { return ZlibDecode(input, out); });
    step(MethodHuffman,
         [&](std::span<std::uint8_t> out) { return std::optional<std::uint32_t>(HuffmanDecode(input, out)); });
    step(MethodAdpcmMono,
         [&](std::span<std::uint8_t> out) { return std::optional<std::uint32_t>(AdpcmDecode(input, 1, out)); });
    step(MethodAdpcmStereo,
         [&](std::span<std::uint8_t> out) { return std::optional<std::uint32_t>(AdpcmDecode(input, 2, out)); });
    if (failed) return {{}, SectorFault::Damaged, methods};
    // The bytes may lie in either area, so the caller must copy them before it loads the next
    // sector.
    return {input, SectorFault::None, methods};
}

std::string DescribeUnsupportedMethod(std::uint8_t methods) {
    const char* name = methods == MethodLzma ? "LZMA" : (methods & MethodSparse) ? "sparse" : "unknown";
    char text[48];
    std::snprintf(text, sizeof text, "%s (method 0x%02X)", name, methods);
    return text;
}

}  // namespace kq
