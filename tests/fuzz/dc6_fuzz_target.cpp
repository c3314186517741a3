// Fuzz target for DC6 files: indexes the bytes as a Dc6File, checks what the
// index promises, then draws every frame into a small 8-bit and a small
// 32-bit target at positions inside, across and outside their edges, and
// every page. The replay (DC6_FUZZ_EVERY_DRAW) draws each frame at every
// position with every blitter; the libFuzzer binary draws it once a target,
// the position and blitter chosen by the frame header's unused field and the
// frame's number, so that every draw stays reachable at a 24th of the cost. Besides what the sanitizers catch, a change to
// a target byte the frame cannot reach (rows outside the frame, columns left
// of it, row padding) is a fault: it would be a write to a neighbouring
// bitmap in a real one.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/fuzz/harness_checks.h"

namespace kq {
namespace {

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "dc6 fuzz target: %s (%d)\n", what, number);
    std::abort();
}

#if defined(DC6_FUZZ_EVERY_DRAW)
constexpr bool EveryWay = true;
#else
constexpr bool EveryWay = false;
#endif

// The frames as offset << 32 | number, sorted: frames at one offset share
// everything but their number.
std::uint32_t OffsetOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
int FrameOf(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }

void SortByOffset(const Dc6File& file, std::vector<std::uint64_t>& byOffset) {
    byOffset.clear();
    for (int n = 0; n < file.GetFrameCount(); ++n)
        byOffset.push_back(std::uint64_t{file.GetFrameOffset(n)} << 32 | static_cast<std::uint32_t>(n));
    std::sort(byOffset.begin(), byOffset.end());
}

// A map and a blend table that change every index, so drawn pixels show.
const std::array<std::uint8_t, 256>& Map() {
    static const std::array<std::uint8_t, 256> map = [] {
        std::array<std::uint8_t, 256> m{};
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(255 - i);
        return m;
    }();
    return map;
}

const std::vector<std::uint8_t>& Blend() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(65536);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>((i >> 8) + 3 * i + 1);
        return t;
    }();
    return table;
}

// The bytes of a target a draw may not change: every byte of the rows
// outside first .. last - 1, and in those rows the bytes left of
// `leftBytes` and the padding from `rowBytes` to the stride.
struct KeptRegion {
    std::size_t stride, rows, first, last, leftBytes, rowBytes;
};

// Whether bytes from .. to - 1 differ, 8 at a time.
HARNESS_PLAIN bool Differ(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t to) {
    std::uint64_t differ = 0;
    std::size_t i = from;
    for (; i + 8 <= to; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        differ |= x ^ y;
    }
    for (; i < to; ++i) differ |= static_cast<std::uint64_t>(a[i] ^ b[i]);
    return differ != 0;
}

// The first row where such a byte differs between `now` and `was`, or -1.
// One pass over the harness's own buffers, neither traced nor checked.
HARNESS_PLAIN int ChangedRow(const std::uint8_t* now, const std::uint8_t* was, const KeptRegion& r) {
    for (std::size_t row = 0; row < r.rows; ++row) {
        const std::uint8_t* a = now + row * r.stride;
        const std::uint8_t* b = was + row * r.stride;
        const bool changed = row < r.first || row >= r.last
                                 ? Differ(a, b, 0, r.stride)
                                 : Differ(a, b, 0, r.leftBytes) || Differ(a, b, r.rowBytes, r.stride);
        if (changed) return static_cast<int>(row);
    }
    return -1;
}

// A small target, filled once, put back before every draw.
class Target {
public:
    Target(int width, int height, int bitsPerPixel, std::uint32_t fill) : bitmap_(width, height, bitsPerPixel) {
        bitmap_.Fill(fill);
        pristine_.assign(bitmap_.Bits(), bitmap_.Bits() + bitmap_.ImageSize());
    }

    DibBitmap& Bitmap() { return bitmap_; }

    void Reset() { std::memcpy(bitmap_.Bits(), pristine_.data(), pristine_.size()); }

    // Aborts unless every byte outside rows top .. bottom - 1, columns
    // left .. width - 1 (clipped to the bitmap) is as Reset left it.
    HARNESS_UNTRACED void CheckKeptOutside(std::int64_t top, std::int64_t bottom, std::int64_t left, int frame) const {
        const std::size_t bytesPerPixel = static_cast<std::size_t>(bitmap_.BitsPerPixel() / 8);
        const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(top, 0, bitmap_.Height()));
        const auto last = static_cast<std::size_t>(std::clamp<std::int64_t>(bottom, first, bitmap_.Height()));
        const KeptRegion region{static_cast<std::size_t>(bitmap_.Stride()), static_cast<std::size_t>(bitmap_.Height()),
                                first, last,
                                bytesPerPixel * static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, bitmap_.Width())),
                                bytesPerPixel * static_cast<std::size_t>(bitmap_.Width())};
        if (const int row = ChangedRow(bitmap_.Bits(), pristine_.data(), region); row >= 0)
            Fail(row < static_cast<int>(first) || row >= static_cast<int>(last)
                     ? "a target byte outside the frame's rows changed"
                     : "a target byte outside the frame's reach changed",
                 frame);
    }

private:
    DibBitmap bitmap_;
    std::vector<std::uint8_t> pristine_;
};

// Whether a frame's codes finish its rows, walked here independently of
// the file's own check: `height` end-of-row codes, or an end-of-frame code,
// before the codes end, every literal run's pixels inside them.
// Whether the frame at byOffset[i] (the first at its offset) is one the
// index must leave out: its header outside the file, a negative size, wider
// than a frame may be, or more rows than bytes before the next header inside
// the file (or the file's end).
HARNESS_UNTRACED bool LeftOutByItsBytes(std::span<const std::uint8_t> data, const std::vector<std::uint64_t>& byOffset,
                                        std::size_t i) {
    const std::uint64_t offset = OffsetOf(byOffset[i]);
    if (data.size() < Dc6FrameHeaderSize || offset > data.size() - Dc6FrameHeaderSize) return true;
    const auto width = static_cast<std::int32_t>(LoadLe32(&data[offset + 4]));
    const auto height = static_cast<std::int32_t>(LoadLe32(&data[offset + 8]));
    if (width < 0 || height < 0 || width > Dc6MaxFrameWidth) return true;
    std::size_t next = i;
    while (next < byOffset.size() && OffsetOf(byOffset[next]) == offset) ++next;
    // Offsets past the last header place are at the end of the sorted list.
    std::uint64_t end = data.size();
    if (next < byOffset.size() && OffsetOf(byOffset[next]) <= data.size() - Dc6FrameHeaderSize)
        end = OffsetOf(byOffset[next]);
    const std::uint64_t begin = offset + Dc6FrameHeaderSize;
    return static_cast<std::uint64_t>(height) > std::max(begin, end) - begin;
}

HARNESS_UNTRACED bool CodesFinishRows(std::span<const std::uint8_t> codes, std::int64_t height) {
    std::int64_t rowsLeft = height;
    std::size_t at = 0;
    while (rowsLeft > 0) {
        if (at == codes.size()) return false;
        const std::uint8_t code = codes[at++];
        if (code == 0x00) return true;
        if (code == 0x80) --rowsLeft;
        if (code < 0x80) {
            if (codes.size() - at < code) return false;
            at += code;
        }
    }
    return true;
}

// Also keeps in headers[i] the header of the frame byOffset[i] names, for
// the first frame at each offset.
void CheckIndex(const Dc6File& file, const RecordingMessageBoxService& boxes, const std::vector<std::uint64_t>& byOffset,
                std::vector<Dc6FrameHeader>& headers) {
    const std::size_t shown = boxes.Shown().size();
    if (!file.Damage().empty()) {
        if (shown != 0) Fail("the reader showed a message", static_cast<int>(shown));
        const std::optional<Fault> fault = file.FileFault();
        if (!fault || fault->detail != file.Damage()) Fail("damage without its fault", 0);
        // A "Warning" box only when every frame is drawn, some in part.
        const bool drawnInPart = file.GetFrameCount() != 0 && file.DamagedFrameCount() == 0;
        if (drawnInPart != (DesktopMessageFor(*fault).caption == "Warning")) Fail("the fault's box has another caption", 0);
        // Damage either leaves the whole file without frames or leaves out
        // at least one frame, or cuts one short.
        if (file.GetFrameCount() == 0 && (file.GetDirectionCount() != 0 || file.GetFramesPerDirection() != 0))
            Fail("a damaged file without frames kept its counts", file.GetDirectionCount());
        if (file.GetFrameCount() != 0 && file.DamagedFrameCount() == 0 && file.CutShortFrameCount() == 0)
            Fail("a file with frames was reported without a damaged frame", file.GetFrameCount());
        if (!file.FileFault()) Fail("a damaged file has no fault", 0);
    } else {
        if (shown != 0) Fail("an undamaged file was reported", static_cast<int>(shown));
        if (file.DamagedFrameCount() != 0) Fail("damaged frames were not reported", file.DamagedFrameCount());
        if (file.CutShortFrameCount() != 0) Fail("frames cut short were not reported", file.CutShortFrameCount());
    }
    const std::int64_t count = static_cast<std::int64_t>(file.GetDirectionCount()) * file.GetFramesPerDirection();
    if (count != file.GetFrameCount()) Fail("frame count is not directions x frames", file.GetFrameCount());
    if (count == 0 && std::max(file.GetDirectionCount(), file.GetFramesPerDirection()) > Dc6MaxEmptyCount)
        Fail("a file without frames keeps an absurd count", file.GetDirectionCount());

    const std::span<const std::uint8_t> data = file.Data();
    // A frame's index entry depends only on its offset: in the libFuzzer
    // binary, the first frame at each offset is checked in full and the others
    // only against it (files of a few bytes can name thousands of frames at
    // a few offsets, left out frames formatting their damage each time).
    int leftOut = 0;
    int cutShortFrames = 0;
    bool firstLeftOut = false;
    bool firstCutShort = false;
    std::span<const std::uint8_t> firstCodes;
    int damageAsked = 0;
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        const int n = FrameOf(byOffset[i]);
        const std::span<const std::uint8_t> codes = file.GetFrameCodes(n);
        if (!EveryWay && i > 0 && OffsetOf(byOffset[i]) == OffsetOf(byOffset[i - 1])) {
            if (codes.data() != firstCodes.data() || codes.size() != firstCodes.size())
                Fail("frames at one offset have other codes", n);
            leftOut += firstLeftOut;
            cutShortFrames += firstCutShort;
            continue;
        }
        firstCodes = codes;
        firstLeftOut = firstCutShort = false;
        const Dc6FrameHeader h = headers[i] = file.GetFrameHeader(n);
        // Whether the frame must be left out, worked out here from its bytes;
        // the file's words for it are asked for a few frames an input (each
        // one formats its message), for every frame in the replay.
        const bool mustLeaveOut = LeftOutByItsBytes(data, byOffset, i);
        if (EveryWay || !mustLeaveOut || damageAsked < 4) {
            damageAsked += mustLeaveOut;
            if (file.FrameDamage(n).empty() == mustLeaveOut) Fail("a frame's damage is not what its bytes say", n);
        }
        if (mustLeaveOut) {
            ++leftOut;
            firstLeftOut = true;
            if (h.width != 0 || h.height != 0 || !codes.empty()) Fail("a frame left out still draws", n);
            continue;
        }
        const std::uint64_t offset = file.GetFrameOffset(n);
        if (offset + Dc6FrameHeaderSize > data.size()) Fail("frame header outside the file", n);
        if (codes.data() != data.data() + offset + Dc6FrameHeaderSize ||
            offset + Dc6FrameHeaderSize + codes.size() > data.size())
            Fail("frame codes outside the file", n);
        if (h.width < 0 || h.width > Dc6MaxFrameWidth || h.height < 0 ||
            static_cast<std::uint64_t>(h.height) > codes.size())
            Fail("frame size not checked against its codes", n);
        const bool cutShort = !file.FrameCutShort(n).empty();
        if (cutShort == CodesFinishRows(codes, h.height)) Fail("a frame's codes end unlike what the file says", n);
        cutShortFrames += cutShort;
        firstCutShort = cutShort;
    }
    if (leftOut != file.DamagedFrameCount()) Fail("count of frames left out", leftOut);
    if (cutShortFrames != file.CutShortFrameCount()) Fail("count of frames cut short", cutShortFrames);
    if (file.GetPageCount() < 0 || file.GetPageCount() > Dc6MaxPages) Fail("page count", file.GetPageCount());
    for (int k = 0; k < file.GetPageCount(); ++k) {
        const Dc6Page& page = file.GetPage(k);
        if (page.first < 0 || page.first > page.last || page.last >= file.GetFrameCount()) Fail("page range", k);
    }
}

int Clamp(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

constexpr int PositionCount = 8;
constexpr int ModeCount = 3;

// Draws frame `frame` at position `place` (0 .. PositionCount - 1) with
// blitter `mode` (0 .. ModeCount - 1), and checks what it left alone.
void DrawFrameOnce(const Dc6File& file, const Dc6FrameHeader& h, Target& target, int frame, int place, int mode) {
    const std::int64_t w = h.width;
    const std::int64_t fh = h.height;
    const std::int64_t tw = target.Bitmap().Width();
    const std::int64_t th = target.Bitmap().Height();
    // Inside, centred, only one corner pixel overlapping each way, across the
    // left and lower edges, and far away where the sums would overflow an int.
    const std::int64_t positions[PositionCount][2] = {
        {0, 0},      {tw / 2 - w / 2, th / 2 - fh / 2}, {1 - w, 1 - fh},   {tw - 1, th - 1},
        {-3, th - 2}, {INT_MIN, INT_MAX},               {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX - 1},
    };
    const int x = Clamp(positions[place][0]);
    const int y = Clamp(positions[place][1]);
    target.Reset();
    if (mode == 0) BlitDc6Frame(file, target.Bitmap(), frame, x, y);
    if (mode == 1) BlitDc6FrameMapped(file, target.Bitmap(), frame, x, y, ColorMap(Map().data(), 256));
    if (mode == 2) BlitDc6FrameBlended(file, target.Bitmap(), frame, x, y, BlendTable(Blend().data(), 65536));
    target.CheckKeptOutside(y, static_cast<std::int64_t>(y) + fh, x, frame);
}

// `h` is the frame's header; `choice` picks one of the PositionCount x ModeCount draws.
void DrawFrame(const Dc6File& file, const Dc6FrameHeader& h, Target& target, int frame, std::uint32_t choice) {
#if defined(DC6_FUZZ_EVERY_DRAW)
    (void)choice;
    for (int place = 0; place < PositionCount; ++place)
        for (int mode = 0; mode < ModeCount; ++mode) DrawFrameOnce(file, h, target, frame, place, mode);
#else
    DrawFrameOnce(file, h, target, frame, static_cast<int>(choice % PositionCount),
                  static_cast<int>(choice / PositionCount % ModeCount));
#endif
}

}  // namespace
}  // namespace kq

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    ScopedRecordingMessageBoxes boxes;
    const Dc6File file(std::span<const std::uint8_t>(data, size), "fuzz.dc6");
    // Kept for the run, so that an input allocates nothing for it.
    static std::vector<std::uint64_t> byOffset;
    static std::vector<Dc6FrameHeader> headers;
    SortByOffset(file, byOffset);
    headers.resize(byOffset.size());
    CheckIndex(file, *boxes, byOffset, headers);

    Target eight(13, 7, 8, 0x5A);
    Target thirtyTwo(11, 9, 32, 0x00C08040);
    // Frames that share a header draw alike: each header is drawn once, for
    // the first frame that names it.
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        if (i > 0 && OffsetOf(byOffset[i]) == OffsetOf(byOffset[i - 1])) continue;
        const int n = FrameOf(byOffset[i]);
        const Dc6FrameHeader& h = headers[i];
        const std::uint32_t choice = h.unused + static_cast<std::uint32_t>(n);
        DrawFrame(file, h, eight, n, choice);
        DrawFrame(file, h, thirtyTwo, n, (choice >> 8) + static_cast<std::uint32_t>(n));
    }
    // A page draws all its frames again: in the libFuzzer binary each page
    // goes to one of the targets, chosen by the page's number and the input's
    // last byte; the replay draws every page on both.
    const unsigned pageChoice = size != 0 ? data[size - 1] : 0;
    int targetNumber = 0;
    for (Target* target : {&eight, &thirtyTwo}) {
        // Frame numbers outside the index draw nothing.
        for (int n : {-1, file.GetFrameCount(), INT_MAX}) {
            target->Reset();
            BlitDc6Frame(file, target->Bitmap(), n, 0, 0);
            target->CheckKeptOutside(0, 0, 0, n);
        }
        for (int k = -1; k <= file.GetPageCount(); ++k) {
            const bool outside = k < 0 || k == file.GetPageCount();
            if (!EveryWay && !outside && (static_cast<unsigned>(k) + pageChoice) % 2 != static_cast<unsigned>(targetNumber))
                continue;
            target->Reset();
            BlitDc6Page(file, target->Bitmap(), k);
            if (k < 0 || k == file.GetPageCount()) target->CheckKeptOutside(0, 0, 0, k);
            else target->CheckKeptOutside(0, target->Bitmap().Height(), 0, k);
        }
        ++targetNumber;
    }
    // A target whose creation failed is left alone.
    DibBitmap unusable(0, 0, 8);
    BlitDc6Frame(file, unusable, 0, 0, 0);
    BlitDc6FrameBlended(file, unusable, 0, 0, 0, BlendTable(Blend().data(), 65536));
    BlitDc6Page(file, unusable, 0);
    return 0;
}
