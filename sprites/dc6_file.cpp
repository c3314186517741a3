/*
 * Keeps a DC6 sprite file as one owned block of bytes and answers questions about its frames from
 * an index built once. Each constructor that obtains its bytes ends in Index, which reads the
 * header, builds the frame index, lays out the pages and then stores at most one damage text. The
 * index gives each frame an offset, an end and a fault code; the lookups by frame number test
 * these before touching the bytes, so a frame left out reads as empty. Decoding waits until a
 * frame is first asked for, and faults are returned as values for the caller to show.
 */
#include "sprites/dc6_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/fault_text.h"
#include "platform/saved_file.h"

namespace kq {

namespace {

// A frame exactly this wide lets its row go on; any other width ends the row. A row that starts
// with a frame lower than this is the last of its page.
constexpr std::int32_t BlockSide = 256;

// GetPage returns a reference, so the record for a missing page must outlive the call.
const Dc6Page EmptyPage{};

// Cuts the text at 255 characters. The values must match the pattern's printf conversions in type
// and number.
std::string Format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// How many of its `height` rows a frame's codes finish: all of them when its
// last end-of-row code or an end-of-frame code comes before the codes end.
std::int32_t RowsCoded(std::span<const std::uint8_t> codes, std::int32_t height) {
    std::int32_t rows = 0;
    std::size_t i = 0;
    while (rows < height && i < codes.size()) {
        const std::uint8_t code = codes[i++];
        if (code == Dc6EndOfFrame) return height;
        if (code == Dc6EndOfRow) {
            ++rows;
        } else if (code < Dc6EndOfRow) {
            // A literal run whose pixels the codes do not hold ends them.
            if (code > codes.size() - i) break;
            // Steps over the run's pixels, since a pixel byte may equal a code. With a height of
            // 2, a run of 2 with its pixels, one end-of-row code and nothing more gives 1 row.
            i += code;
        }
    }
    return rows;
}

}  // namespace

// When the fetch or the allocation fails, size_ stays 0 and damage_ stays empty, so FileFault
// returns nothing for it.
Dc6File::Dc6File(const GameFileSource& files, std::string_view gamePath) : path_(gamePath), name_(gamePath) {
    auto bytes = files.Fetch(gamePath);
    if (!bytes || bytes->size() > std::numeric_limits<std::uint32_t>::max()) return;
    data_ = AllocBlock(bytes->size());
    if (!data_) return;
    // An empty buffer may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!bytes->empty()) std::memcpy(data_.get(), bytes->data(), bytes->size());
    size_ = static_cast<std::uint32_t>(bytes->size());
    Index();
}

// The block must hold at least `size` bytes, as all later bounds are checked against that number.
// data_ is declared before size_, so the test of data_ already sees the block moved in.
Dc6File::Dc6File(MemBlock data, std::uint32_t size, std::string_view name)
    : name_(name), data_(std::move(data)), size_(data_ ? size : 0) {
    if (data_) Index();
}

Dc6File::Dc6File(std::span<const std::uint8_t> bytes, std::string_view name) : name_(name) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        Forget("it is larger than 4 GB");
        return;
    }
    data_ = AllocBlock(bytes.size());
    if (!data_) return;
    if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
    size_ = static_cast<std::uint32_t>(bytes.size());
    Index();
}

Dc6FrameHeader Dc6File::GetFrameHeader(int frame) const {
    if (!Usable(frame)) return {};
    // Checked at indexing: the whole header lies inside the file.
    return *ReadDc6FrameHeader(Data().subspan(frames_[frame].offset, Dc6FrameHeaderSize));
}

std::span<const std::uint8_t> Dc6File::GetFrameCodes(int frame) const {
    if (!Usable(frame)) return {};
    const FrameEntry& entry = frames_[frame];
    // Neither this sum nor the subtraction below can wrap: a usable frame's header ends inside the
    // file, and indexing sets codesEnd to at least the header's end.
    const std::uint32_t begin = entry.offset + Dc6FrameHeaderSize;
    return Data().subspan(begin, entry.codesEnd - begin);
}

// Both vectors get their full size at the first decoding and never grow again, so a returned
// reference stays valid as long as the file object.
const Dc6PreparedFrame& Dc6File::GetPreparedFrame(int frame) const {
    static const Dc6PreparedFrame none;
    if (!Usable(frame)) return none;
    if (prepared_.empty()) {
        prepared_.resize(static_cast<std::size_t>(frameCount_));
        spansDecoded_.assign(static_cast<std::size_t>(frameCount_), 0);
    }
    const auto n = static_cast<std::size_t>(frame);
    // The flag is kept apart from the result, so a frame that decodes to nothing is not decoded
    // again.
    if (!spansDecoded_[n]) {
        prepared_[n] = PrepareDc6Frame(GetFrameCodes(frame), GetFrameHeader(frame).height);
        spansDecoded_[n] = 1;
    }
    return prepared_[n];
}

std::uint32_t Dc6File::GetFrameOffset(int frame) const {
    return frame < 0 || frame >= frameCount_ ? 0 : frames_[frame].offset;
}

std::string Dc6File::FrameDamage(int frame) const {
    if (frame < 0 || frame >= frameCount_) return {};
    const FrameEntry& entry = frames_[frame];
    if (entry.fault == FrameFault::None) return {};
    if (entry.fault == FrameFault::HeaderOutside)
        return Format("its header (at offset %u) lies outside the file (%u bytes)", entry.offset, size_);
    // Read from the bytes, because GetFrameHeader gives zeros for a frame left out and the text
    // needs the real numbers. A header outside the file has already returned above.
    const Dc6FrameHeader h = *ReadDc6FrameHeader(Data().subspan(entry.offset, Dc6FrameHeaderSize));
    switch (entry.fault) {
    case FrameFault::CutShort: return {};
    case FrameFault::NegativeSize: return Format("it has a negative size (%d x %d)", h.width, h.height);
    case FrameFault::TooWide: return Format("it is %d pixels wide, more than %d", h.width, Dc6MaxFrameWidth);
    default:
        return Format("it has %d rows but only %u coded bytes", h.height,
                      entry.codesEnd - (entry.offset + Dc6FrameHeaderSize));
    }
}

std::string Dc6File::FrameCutShort(int frame) const {
    if (frame < 0 || frame >= frameCount_ || frames_[frame].fault != FrameFault::CutShort) return {};
    return Format("its codes end after %d of its %d rows", frames_[frame].rowsCoded, GetFrameHeader(frame).height);
}

std::optional<Fault> Dc6File::FileFault() const {
    if (damage_.empty()) return std::nullopt;
    // With 2 of 10 frames left out this is a warning, with all 10 an error. A file given up as a
    // whole has frameCount_ 0, so it is an error too.
    const bool framesDrawn = frameCount_ > damagedFrames_;
    Fault fault{FaultKind::Damaged, "DC6", name_, damage_, framesDrawn ? FaultSeverity::Warning : FaultSeverity::Error};
    // Only a file whose every frame is drawn, some in part, is a "Warning" box.
    if (frameCount_ > 0 && damagedFrames_ == 0) fault.message = FaultMessage::DrawnInPart;
    return fault;
}

const Dc6Page& Dc6File::GetPage(int k) const { return k >= 0 && k < pageCount_ ? pages_[k] : EmptyPage; }

void Dc6File::Index() {
    auto fileHeader = ReadDc6Header(Data());
    if (!fileHeader) {
        Forget(Format("it holds %u bytes, fewer than the %u of a DC6 header", size_, Dc6HeaderSize));
        return;
    }
    header_ = *fileHeader;
    if (std::string damage = BuildFrameIndex(*fileHeader); !damage.empty()) {
        Forget(std::move(damage));
        return;
    }
    // Must follow BuildFrameIndex, which sets the frame count and fault codes that GetFrameHeader
    // and Usable rely on.
    BuildPages();
    // One report: the first frame left out, else the first cut short.
    for (int n = 0; n < frameCount_; ++n) {
        const FrameFault fault = frames_[n].fault;
        if (fault == FrameFault::None || fault == FrameFault::CutShort) continue;
        std::string damage = Format("frame %d is left out: ", n) + FrameDamage(n);
        if (damagedFrames_ > 1) damage += Format(" (%d frames are left out)", damagedFrames_);
        Report(std::move(damage));
        return;
    }
    // Reached only when no frame was left out, so a cut-short frame never hides a worse fault.
    for (int n = 0; n < frameCount_; ++n) {
        if (frames_[n].fault != FrameFault::CutShort) continue;
        std::string damage = Format("frame %d is cut short: ", n) + FrameCutShort(n);
        if (cutShortFrames_ > 1) damage += Format(" (%d frames are cut short)", cutShortFrames_);
        Report(damage + "; it is drawn as far as its codes go");
        return;
    }
}

std::string Dc6File::BuildFrameIndex(const Dc6Header& fileHeader) {
    const std::int32_t directions = fileHeader.nDirections;
    const std::int32_t blocks = fileHeader.nBlocks;
    if (directions < 0 || blocks < 0)
        return Format("its counts nDirections %d and nBlocks %d are not both positive or 0", directions, blocks);
    // The product may not promise more table entries than the file has room
    // for; without frames, the other count may not be absurd either.
    const std::uint64_t room = (size_ - Dc6HeaderSize) / 4;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass as a file without
    // frames.
    const std::uint64_t count = static_cast<std::uint64_t>(directions) * static_cast<std::uint64_t>(blocks);
    if (count > room)
        return Format("its frame table of %d x %d entries runs past the end of the file (%u bytes)", directions,
                      blocks, size_);
    if (count == 0 && std::max(directions, blocks) > Dc6MaxEmptyCount)
        return Format("it has no frames but counts nDirections %d and nBlocks %d", directions, blocks);

    // Fits an int, since count is at most a quarter of a 32-bit file size.
    const auto frames = static_cast<int>(count);
    // Asks for at least 1 byte, so that a null result means lack of memory and not a file without
    // frames.
    frames_.reset(static_cast<FrameEntry*>(MemAlloc(std::max<std::size_t>(1, frames * sizeof(FrameEntry)))));
    std::unique_ptr<std::uint32_t[], MemFreeDeleter> sorted(
        static_cast<std::uint32_t*>(MemAlloc(std::max<std::size_t>(1, frames * sizeof(std::uint32_t)))));
    if (!frames_ || !sorted) return "there is not enough memory for its frame index";

    // Only headers inside the file bound other frames' codes.
    const std::uint8_t* table = data_.get() + Dc6HeaderSize;
    int headers = 0;
    for (int n = 0; n < frames; ++n) {
        const std::uint32_t offset = LoadLe32(table + 4 * static_cast<std::size_t>(n));
        // The size is tested first so that the subtraction cannot wrap. In a file of 100 bytes, a
        // 32-byte header may start at 68 at the latest.
        const bool inside = size_ >= Dc6FrameHeaderSize && offset <= size_ - Dc6FrameHeaderSize;
        // Assigns the whole entry, rowsCoded included, because the memory comes from MemAlloc
        // without any constructor having run.
        frames_[n] = {offset, 0, inside ? FrameFault::None : FrameFault::HeaderOutside};
        if (inside) sorted[headers++] = offset;
    }

    // A frame's rows end where the next frame header starts, or at the end of
    // the file.
    std::sort(sorted.get(), sorted.get() + headers);
    for (int n = 0; n < frames; ++n) {
        FrameEntry& entry = frames_[n];
        if (entry.fault == FrameFault::None) {
            const std::uint32_t begin = entry.offset + Dc6FrameHeaderSize;
            // Looks for a strictly greater offset, so frames sharing one header also share its
            // codes. With offsets 100, 100 and 200 in a file of 300 bytes, the first two have
            // codes from 132 to 200, the third from 232 to 300.
            const std::uint32_t* next = std::upper_bound(sorted.get(), sorted.get() + headers, entry.offset);
            const std::uint32_t end = next == sorted.get() + headers ? size_ : *next;
            // Another header may start inside this one: offsets 100 and 110 would end the first
            // frame's codes at 110, before they begin at 132. It then gets none.
            entry.codesEnd = std::max(begin, end);

            const Dc6FrameHeader h = *ReadDc6FrameHeader(Data().subspan(entry.offset, Dc6FrameHeaderSize));
            // The order matters: the height is known not to be negative before it is cast to
            // unsigned, and the codes are walked only for a frame that passed the cheaper tests.
            if (h.width < 0 || h.height < 0)
                entry.fault = FrameFault::NegativeSize;
            else if (h.width > Dc6MaxFrameWidth)
                entry.fault = FrameFault::TooWide;
            else if (static_cast<std::uint32_t>(h.height) > entry.codesEnd - begin)
                entry.fault = FrameFault::TooFewCodes;
            else if ((entry.rowsCoded = RowsCoded(Data().subspan(begin, entry.codesEnd - begin), h.height)) < h.height)
                entry.fault = FrameFault::CutShort;
        }
        if (entry.fault == FrameFault::CutShort)
            ++cutShortFrames_;
        else if (entry.fault != FrameFault::None)
            ++damagedFrames_;
    }
    // Set last: until now Usable refuses every number, and a return with damage leaves the count
    // at 0.
    frameCount_ = frames;
    return {};
}

// Two rows of widths 256, 256 and 88, the first 256 high and the second 100, make one page of
// frames 0 to 5, sized 600 x 356, and a first row width of 600.
void Dc6File::BuildPages() {
    // Sums in 64 bits: many wide frames may add up past an int.
    std::int64_t rowWidth = 0;
    std::int64_t runningHeight = 0;
    std::int64_t firstRow = 0;
    std::int32_t rowHeight = 0;
    bool startsPage = true;
    bool firstRowOpen = true;
    for (int n = 0; n < frameCount_; ++n) {
        // A frame left out counts as an empty one, but its zero offsets do
        // not move the file's origin.
        const Dc6FrameHeader h = GetFrameHeader(n);
        if (Usable(n)) {
            minLeft_ = std::min(minLeft_, static_cast<int>(h.left));
            minTop_ = std::min(minTop_, static_cast<int>(h.top));
        }
        if (startsPage) {
            // The record starts with this frame's own number and size, and keeps them if no
            // closing row follows. Once the array is full, later frames extend the last record.
            if (pageCount_ < Dc6MaxPages) pages_[pageCount_++] = {n, n, h.width, h.height};
            startsPage = false;
        }
        // A width sum of 0 marks the start of a row; the row's first frame alone sets its height.
        if (rowWidth == 0) rowHeight = h.height;
        rowWidth += h.width;
        if (h.width != BlockSide) {
            runningHeight += h.height;
            if (rowHeight < BlockSide) {
                startsPage = true;
                // Heights keep adding up across pages; only the first page's
                // size is ever used.
                pages_[pageCount_ - 1].last = n;
                // The page takes the width of its closing row, not of its widest.
                pages_[pageCount_ - 1].width = ClampToInt(rowWidth);
                pages_[pageCount_ - 1].height = ClampToInt(runningHeight);
            }
            rowWidth = 0;
        }
        if (firstRowOpen) {
            firstRow += h.width;
            firstRowOpen = h.width == BlockSide;
        }
    }
    firstRowWidth_ = ClampToInt(firstRow);
}

// Keeps data_ and size_, so the bytes can still be saved. Index calls it before BuildPages, so
// there are no pages to clear.
void Dc6File::Forget(std::string damage) {
    header_.nDirections = 0;
    header_.nBlocks = 0;
    frameCount_ = 0;
    damagedFrames_ = 0;
    cutShortFrames_ = 0;
    frames_.reset();
    Report(std::move(damage));
}

void Dc6File::Report(std::string damage) { damage_ = std::move(damage); }

// A cut-short frame gives nothing here, as FrameDamage is empty for it.
std::optional<Fault> Dc6File::FrameProblem(int frame) const {
    const std::string damage = FrameDamage(frame);
    if (damage.empty()) return std::nullopt;
    return Fault{FaultKind::Damaged, "DC6", name_, Format("frame %d is left out: ", frame) + damage};
}

Status Dc6File::Save(std::string_view path) const {
    // Tests for bytes and not for damage, so a file whose index was given up is still written.
    if (!data_) return Fault{.kind = FaultKind::BadInput, .format = "DC6", .file = name_, .detail = "it holds no bytes to save"};
    return WriteFileReplacing(path, Data());
}

}  // namespace kq
