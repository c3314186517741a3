/*
 * Compresses a file's bytes sector by sector and appends them to the caller's buffer behind an
 * offset table. EncodeFileData walks the sectors, CompressSector tries each one in the encoder's
 * scratch vector, and the loop then appends either that scratch or the raw bytes. The next sector
 * overwrites the scratch, so it has to be copied out first. If no sector shrank, table and data
 * are dropped again and the plain bytes take their place.
 */
#include "archive/sector_encode.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>

#include "archive/mpq_layout.h"
#include "archive/sector_decode.h"
#include "platform/byte_reader.h"

namespace kq {

namespace {

// The dictionary a sector needs: no window larger than the sector.
std::uint32_t DictionaryFor(std::size_t size) {
    // The limits lie halfway between two dictionary sizes: 1536 bytes still take 1024, 1537 take
    // 2048, and 3073 up to a full sector take 4096.
    if (size <= 0x600) return 1024;
    if (size <= 0xC00) return 2048;
    return 4096;
}

// Compresses one sector into encoder.sector (method byte included where the
// method has one); false when it would not shrink.
bool CompressSector(std::span<const std::uint8_t> raw, MpqCompression compression, SectorEncoder& encoder) {
    std::vector<std::uint8_t>& out = encoder.sector;
    out.clear();
    switch (compression) {
    case MpqCompression::None: return false;
    case MpqCompression::Implode:
        // Text sectors take the literal code made for text; everything else
        // plain 8-bit literals.
        encoder.imploder.Implode(raw, LooksLikeText(raw) ? ImplodeMode::Ascii : ImplodeMode::Binary,
                                 DictionaryFor(raw.size()), out);
        break;
    case MpqCompression::Zlib: {
        // Passed in as the room behind the method byte, handed back as the length written; the
        // second resize cuts the unused tail.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        out.resize(1 + size);
        out[0] = MethodZlib;
        if (compress2(out.data() + 1, &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            return false;
        out.resize(1 + size);
        break;
    }
    case MpqCompression::Bzip2: {
        unsigned size = static_cast<unsigned>(raw.size() + raw.size() / 100 + 700);
        out.resize(1 + size);
        out[0] = MethodBzip2;
        if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data() + 1), &size,
                                     const_cast<char*>(reinterpret_cast<const char*>(raw.data())),
                                     static_cast<unsigned>(raw.size()), 9, 0, 0) != BZ_OK)
            return false;
        out.resize(1 + size);
        break;
    }
    }
    // Strictly smaller, with the method byte counted: of 4096 raw bytes a result of 4095 is kept
    // and one of 4096 refused. A stored length equal to the raw length thus means a raw sector.
    return out.size() < raw.size();
}

}  // namespace

EncodedFile EncodeFileData(std::span<const std::uint8_t> bytes, MpqCompression compression, SectorEncoder& encoder,
                           std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    if (bytes.empty() || compression == MpqCompression::None) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return {FileExists};
    }
    const std::size_t sectors = (bytes.size() + SectorSize - 1) / SectorSize;
    // One entry more than sectors, the last marking the end of the data. 5000 bytes make 2 sectors
    // (4096 and 904) and a 12-byte table, so the first offset is 12.
    const std::size_t tableBytes = (sectors + 1) * 4;
    out.resize(start + tableBytes);
    bool anyShrank = false;
    std::uint32_t offset = static_cast<std::uint32_t>(tableBytes);
    for (std::size_t i = 0; i < sectors; ++i) {
        // Offsets count from start, not from the beginning of out. The entry is addressed anew
        // each round because the inserts below may move the vector's memory.
        StoreLe32(&out[start + 4 * i], offset);
        const auto raw = bytes.subspan(i * SectorSize, std::min<std::size_t>(SectorSize, bytes.size() - i * SectorSize));
        if (CompressSector(raw, compression, encoder)) {
            out.insert(out.end(), encoder.sector.begin(), encoder.sector.end());
            offset += static_cast<std::uint32_t>(encoder.sector.size());
            anyShrank = true;
        } else {
            out.insert(out.end(), raw.begin(), raw.end());
            offset += static_cast<std::uint32_t>(raw.size());
        }
    }
    StoreLe32(&out[start + 4 * sectors], offset);
    if (!anyShrank) {
        // Every sector raw: the file as it stands, without an offset table.
        out.resize(start);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return {FileExists};
    }
    const std::uint32_t method = compression == MpqCompression::Implode ? FileImploded : FileCompressed;
    return {FileExists | method};
}

}  // namespace kq
