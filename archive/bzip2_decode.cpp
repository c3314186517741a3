#include "archive/bzip2_decode.h"

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace kq {

namespace {

void* Allocate(void*, int items, int size) {
    if (items < 0 || size < 0 || (size != 0 && items > INT_MAX / size)) return nullptr;
    return MemAlloc(static_cast<std::size_t>(items) * static_cast<std::size_t>(size));
}

void Release(void*, void* block) { MemFree(block); }

constexpr std::size_t HeaderSize = 4;  // "BZh" and the block size digit '1'..'9'

// The block size digit makes the decoder allocate up to 3.6 MB for blocks
// of up to 900 000 bytes. A block that is to come out as one sector holds
// at most 5120 bytes (run-length coding grows 4 bytes to 5 at worst), so the
// smallest size, 100 000, is always room enough; a block that needs more
// could not decode to one sector anyway.
std::array<char, HeaderSize> SmallestBlockHeader(std::span<const std::uint8_t> source) {
    std::array<char, HeaderSize> header{};
    std::memcpy(header.data(), source.data(), HeaderSize);
    if (header[0] == 'B' && header[1] == 'Z' && header[2] == 'h' && header[3] >= '1' && header[3] <= '9')
        header[3] = '1';
    return header;
}

}  // namespace

std::optional<std::uint32_t> Bzip2Decode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
    if (source.size() < HeaderSize || source.size() > std::numeric_limits<unsigned>::max() ||
        destination.size() > std::numeric_limits<unsigned>::max())
        return std::nullopt;
    bz_stream stream{};
    stream.bzalloc = Allocate;
    stream.bzfree = Release;
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::nullopt;

    std::array<char, HeaderSize> header = SmallestBlockHeader(source);
    stream.next_out = reinterpret_cast<char*>(destination.data());
    stream.avail_out = static_cast<unsigned>(destination.size());
    // The header from the copy, then the rest from the sector; the input
    // is not written.
    stream.next_in = header.data();
    stream.avail_in = HeaderSize;
    int result = BZ2_bzDecompress(&stream);
    if (result == BZ_OK) {
        stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(source.data() + HeaderSize));
        stream.avail_in = static_cast<unsigned>(source.size() - HeaderSize);
        result = BZ2_bzDecompress(&stream);
    }
    const std::uint32_t written = static_cast<std::uint32_t>(destination.size()) - stream.avail_out;
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END) return std::nullopt;
    return written;
}

}  // namespace kq
