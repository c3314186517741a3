#include "archive/zlib_decode.h"

#include <zlib.h>

#include <limits>

#include "platform/memory.h"

namespace kq {

namespace {

// zlib's state goes through the counting allocator like every other block.
voidpf Allocate(voidpf, uInt items, uInt size) {
    if (size != 0 && items > std::numeric_limits<uInt>::max() / size) return Z_NULL;
    return MemAlloc(std::size_t{items} * size);
}

void Release(voidpf, voidpf block) { MemFree(block); }

}  // namespace

std::optional<std::uint32_t> ZlibDecode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
    z_stream stream{};
    stream.zalloc = Allocate;
    stream.zfree = Release;
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    // zlib's interface is not const-correct; it does not write the input.
    stream.next_in = const_cast<Bytef*>(source.data());
    stream.avail_in = static_cast<uInt>(source.size());
    stream.next_out = destination.data();
    stream.avail_out = static_cast<uInt>(destination.size());
    const int result = inflate(&stream, Z_FINISH);
    const auto written = static_cast<std::uint32_t>(stream.total_out);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return written;
}

}  // namespace kq
