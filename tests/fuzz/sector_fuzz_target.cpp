// Fuzz target for the sector pipeline: the first byte says whether the
// sector carries a method byte, the rest is the sector as stored (at most
// 4096 bytes), its method byte naming any combination of bzip2, implode,
// zlib, Huffman and ADPCM or methods the decoder refuses. A decoded sector
// must lie inside the decode areas and be at most 4096 bytes; the rest of
// the sector buffer (the offset table) must stay as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "archive/sector_decode.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t number) {
    std::fprintf(stderr, "sector fuzz target: %s (%zu)\n", what, number);
    std::abort();
}

alignas(16) std::uint8_t Buffer[kq::SectorBufferSize];
constexpr std::size_t GuardSize = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size - 1 > kq::SectorSize) return 0;
    static const bool guarded = [] {
        std::memset(Buffer + kq::OffsetTableAreaOffset, 0xA5, GuardSize);
        return true;
    }();
    (void)guarded;
    const auto stored = static_cast<std::uint32_t>(size - 1);
    if (stored) std::memcpy(Buffer + kq::RawAreaOffset, data + 1, stored);
    const kq::DecodedSector decoded =
        kq::DecodeSector(std::span<std::uint8_t, kq::SectorBufferSize>(Buffer), stored, (data[0] & 1) != 0);
    if (decoded.fault == kq::SectorFault::None) {
        const std::uint8_t* start = decoded.bytes.data();
        const bool inRaw = start >= Buffer + kq::RawAreaOffset &&
                           start + decoded.bytes.size() <= Buffer + kq::RawAreaOffset + kq::SectorSize;
        const bool inDecode = start >= Buffer + kq::DecodeAreaOffset &&
                              start + decoded.bytes.size() <= Buffer + kq::DecodeAreaOffset + kq::SectorSize;
        if (decoded.bytes.size() > kq::SectorSize || (!decoded.bytes.empty() && !inRaw && !inDecode))
            Fail("decoded bytes outside the areas", decoded.bytes.size());
    } else if (!decoded.bytes.empty()) {
        Fail("a failed sector handed out bytes", decoded.bytes.size());
    }
    if (decoded.fault == kq::SectorFault::UnsupportedMethod && kq::DescribeUnsupportedMethod(decoded.methods).empty())
        Fail("an unsupported method without a name", decoded.methods);
    for (std::size_t i = 0; i < GuardSize; ++i)
        if (Buffer[kq::OffsetTableAreaOffset + i] != 0xA5) Fail("the offset table area was written", i);
    return 0;
}
