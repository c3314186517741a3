// The DCC viewer's detail list: the sizes of the selected direction's bit
// streams and, folded into 32 bits, what each stream holds.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/window_manager.h"
#include "viewers/dcc_viewer.h"
#include "viewers/format_text.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

constexpr int StreamSizeBits = 20;
constexpr int PixelValueBits = 256;

int ClampBitPosition(std::uint64_t position) {
    return position > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(position);
}

}  // namespace

void DccViewer::UpdateDetailList() {
    ListResetContent(MainControl(DetailListId));
    const int fd = FileDirectionOfDisplay(ListGetCurSel(MainControl(DirectionListId)));
    if (fd < 0) return;
    const DccDirectionRecord& dir = resource->Direction(fd);

    std::uint64_t position = dir.dataBitPosition;
    if (dir.optionalDataSum != 0) position = (position + 7) / 8 * 8 + dir.optionalDataSum * 8;
    bitCursor = ClampBitPosition(position);

    const bool equalCells = (dir.compression_flag & 2) != 0;
    const bool encoding = (dir.compression_flag & 1) != 0;
    struct Stream {
        const char* name;
        std::uint32_t size = 0;
    };
    Stream streams[4];
    int count = 0;
    auto readSize = [&](const char* name) {
        const std::uint32_t size = ReadBits(StreamSizeBits);
        AddDetailLine(FormatText("%sBitstreamSize = %d", name, static_cast<int>(size)));
        streams[count++] = {name, size};
    };
    if (equalCells) readSize("EqualCells");
    readSize("PixelMask");
    if (encoding) {
        readSize("EncodingType");
        readSize("RawPixelCodes");
    }
    bitCursor = ClampBitPosition(static_cast<std::uint64_t>(bitCursor) + PixelValueBits);

    const std::int64_t fileBits = std::int64_t{fileBytes ? std::max(fileSize, 0) : 0} * 8;
    for (int s = 0; s < count; ++s) {
        // Bit i of the stream lands on bit i mod 32 of the value.
        std::uint32_t value = 0;
        for (std::uint32_t done = 0; done < streams[s].size;) {
            const int take = static_cast<int>(std::min<std::uint32_t>(32, streams[s].size - done));
            // Past the end of the file there is nothing more to fold in.
            if (bitCursor >= fileBits || bitCursor == INT_MAX) {
                bitCursor = ClampBitPosition(static_cast<std::uint64_t>(bitCursor) + (streams[s].size - done));
                break;
            }
            value |= ReadBits(take);
            done += static_cast<std::uint32_t>(take);
        }
        AddDetailLine(FormatText("%sBitstream = %d", streams[s].name, static_cast<int>(value)));
    }
}

}  // namespace kq
