/*
 * Builds a DC6 image in memory from a decoded DCC and writes either that or the original bytes to
 * disk. The conversion makes two passes over the directions: the first decodes and checks each one
 * and adds up the exact output size, the second writes into a buffer of that size. Offsets are
 * filled in as the frames' positions become known. The save functions touch the disk only once
 * complete bytes exist.
 */
#include "sprites/dcc_to_dc6.h"

#include <limits>

#include "platform/saved_file.h"
#include "sprites/dc6_writer.h"

namespace kq {

std::optional<CountedVector<std::uint8_t>> ConvertDccToDc6(DccFile& dcc, int* nullPixelMasks) {
    if (dcc.WrapsDc6()) {
        const Dc6File* wrapped = dcc.GetDirectionDc6(0);
        if (!wrapped || !wrapped->HasData()) return std::nullopt;
        return CountedVector<std::uint8_t>(wrapped->Data().begin(), wrapped->Data().end());
    }
    if (!dcc.Damage().empty()) return std::nullopt;
    const int directions = dcc.GetDirectionCount();
    const int frames = dcc.GetFramesPerDirection();

    // Every direction decoded first, so the size is known before writing.
    std::uint64_t total = Dc6HeaderSize + 4ull * directions * frames;
    for (int j = 0; j < directions; ++j) {
        // Adds to the caller's count without resetting it, and the additions stay even if a later
        // direction makes the conversion fail.
        if (dcc.DecodeDirection(j, 0, 1).nullPixelMask && nullPixelMasks) ++*nullPixelMasks;
        const Dc6File* dc6 = dcc.GetFileDirectionDc6(j);
        if (!dc6 || !dcc.DirectionDamage(j).empty() || dc6->GetFrameCount() != frames) return std::nullopt;
        for (int k = 0; k < frames; ++k) total += Dc6FrameHeaderSize + dc6->GetFrameCodes(k).size();
    }
    // Offsets are stored in 32 bits, so this bound keeps the casts below from truncating.
    if (total > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;

    CountedVector<std::uint8_t> out(static_cast<std::size_t>(total));
    ByteWriter writer(out);
    WriteDc6Header(writer, directions, frames);
    const std::size_t table = writer.Position();
    // Zeros reserve the offset table; each entry is patched when its frame is reached.
    for (int n = 0; n < directions * frames; ++n) writer.U32(0);
    for (int j = 0; j < directions; ++j) {
        const Dc6File* dc6 = dcc.GetFileDirectionDc6(j);
        for (int k = 0; k < frames; ++k) {
            const DccFrameRecord& frame = dcc.Frame(j, k);
            const std::size_t header = writer.Position();
            // With 8 frames per direction, direction 2, frame 3 is entry 19, 76 bytes into the
            // table.
            writer.PatchU32(table + 4 * (static_cast<std::size_t>(j) * frames + k), static_cast<std::uint32_t>(header));
            WriteDc6FrameHeader(writer, static_cast<int>(frame.width), static_cast<int>(frame.height), frame.xoffset,
                                frame.yoffset, frame.coded_bytes);
            writer.Bytes(dc6->GetFrameCodes(k));
            // Patched after the codes, when the writer stands where the next frame begins; for the
            // last frame this is the file's end.
            writer.PatchU32(header + 24, static_cast<std::uint32_t>(writer.Position()));
        }
    }
    if (!writer.Ok() || writer.Position() != total) return std::nullopt;
    return out;
}

Status SaveAsDc6(DccFile& dcc, std::string_view path, int* nullPixelMasks) {
    const std::optional<CountedVector<std::uint8_t>> bytes = ConvertDccToDc6(dcc, nullPixelMasks);
    if (!bytes)
        return Fault{.kind = FaultKind::Damaged,
                     .format = "DCC",
                     .file = dcc.Path(),
                     .detail = "it cannot be converted",
                     .message = FaultMessage::DccNotConverted};
    return WriteFileReplacing(path, *bytes);
}

Status SaveDcc(const DccFile& dcc, std::string_view path) { return WriteFileReplacing(path, dcc.Data()); }

}  // namespace kq
