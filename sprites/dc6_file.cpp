#include "sprites/dc6_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "archive/locator.h"
#include "platform/message_box.h"
#include "platform/saved_file.h"

namespace kq {

namespace {

constexpr std::int32_t BlockSide = 256;

const Dc6Page EmptyPage{};

std::string Format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

Dc6File::Dc6File(std::string_view gamePath) : path_(gamePath), name_(gamePath) {
    std::uint32_t size = 0;
    data_.reset(LoadGameFile(gamePath, &size, AnySlot, 0));
    if (!data_) return;
    size_ = size;
    Index();
}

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
    if (frame < 0 || frame >= frameCount_) return {};
    // Checked at indexing: the whole header lies inside the file.
    return *ReadDc6FrameHeader(Data().subspan(frames_[frame].offset, Dc6FrameHeaderSize));
}

std::span<const std::uint8_t> Dc6File::GetFrameCodes(int frame) const {
    if (frame < 0 || frame >= frameCount_) return {};
    const FrameEntry& entry = frames_[frame];
    const std::uint32_t begin = entry.offset + Dc6FrameHeaderSize;
    return Data().subspan(begin, entry.codesEnd - begin);
}

std::uint32_t Dc6File::GetFrameOffset(int frame) const {
    return frame < 0 || frame >= frameCount_ ? 0 : frames_[frame].offset;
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
    BuildPages();
}

std::string Dc6File::BuildFrameIndex(const Dc6Header& fileHeader) {
    const std::int32_t directions = fileHeader.nDirections;
    const std::int32_t blocks = fileHeader.nBlocks;
    if (directions < 0 || blocks < 0)
        return Format("its counts nDirections %d and nBlocks %d are not both positive or 0", directions, blocks);
    // Neither count alone, nor their product, may promise more table entries
    // than the file has room for.
    const std::uint64_t room = (size_ - Dc6HeaderSize) / 4;
    const std::uint64_t count = static_cast<std::uint64_t>(directions) * static_cast<std::uint64_t>(blocks);
    if (static_cast<std::uint64_t>(directions) > room || static_cast<std::uint64_t>(blocks) > room || count > room)
        return Format("its frame table of %d x %d entries runs past the end of the file (%u bytes)", directions,
                      blocks, size_);

    const auto frames = static_cast<int>(count);
    frames_.reset(static_cast<FrameEntry*>(MemAlloc(std::max<std::size_t>(1, frames * sizeof(FrameEntry)))));
    std::unique_ptr<std::uint32_t[], MemFreeDeleter> sorted(
        static_cast<std::uint32_t*>(MemAlloc(std::max<std::size_t>(1, frames * sizeof(std::uint32_t)))));
    if (!frames_ || !sorted) return "there is not enough memory for its frame index";

    const std::uint8_t* table = data_.get() + Dc6HeaderSize;
    for (int n = 0; n < frames; ++n) {
        const std::uint32_t offset = LoadLe32(table + 4 * static_cast<std::size_t>(n));
        if (size_ < Dc6FrameHeaderSize || offset > size_ - Dc6FrameHeaderSize)
            return Format("the header of frame %d (at offset %u) lies outside the file (%u bytes)", n, offset, size_);
        frames_[n] = {offset, 0};
        sorted[n] = offset;
    }

    // A frame's rows end where the next frame header starts, or at the end of
    // the file.
    std::sort(sorted.get(), sorted.get() + frames);
    for (int n = 0; n < frames; ++n) {
        FrameEntry& entry = frames_[n];
        const std::uint32_t begin = entry.offset + Dc6FrameHeaderSize;
        const std::uint32_t* next = std::upper_bound(sorted.get(), sorted.get() + frames, entry.offset);
        const std::uint32_t end = next == sorted.get() + frames ? size_ : *next;
        entry.codesEnd = std::max(begin, end);

        const Dc6FrameHeader h = *ReadDc6FrameHeader(Data().subspan(entry.offset, Dc6FrameHeaderSize));
        if (h.width < 0 || h.height < 0)
            return Format("frame %d has a negative size (%d x %d)", n, h.width, h.height);
        if (h.width > Dc6MaxFrameWidth)
            return Format("frame %d is %d pixels wide, more than %d", n, h.width, Dc6MaxFrameWidth);
        if (static_cast<std::uint32_t>(h.height) > entry.codesEnd - begin)
            return Format("frame %d has %d rows but only %u coded bytes", n, h.height, entry.codesEnd - begin);
    }
    frameCount_ = frames;
    return {};
}

void Dc6File::BuildPages() {
    // Sums in 64 bits: many wide frames may add up past an int.
    std::int64_t rowWidth = 0;
    std::int64_t runningHeight = 0;
    std::int64_t firstRow = 0;
    std::int32_t rowHeight = 0;
    bool startsPage = true;
    bool firstRowOpen = true;
    for (int n = 0; n < frameCount_; ++n) {
        const Dc6FrameHeader h = GetFrameHeader(n);
        minLeft_ = std::min(minLeft_, static_cast<int>(h.left));
        minTop_ = std::min(minTop_, static_cast<int>(h.top));
        if (startsPage) {
            if (pageCount_ < Dc6MaxPages) pages_[pageCount_++] = {n, n, h.width, h.height};
            startsPage = false;
        }
        if (rowWidth == 0) rowHeight = h.height;
        rowWidth += h.width;
        if (h.width != BlockSide) {
            runningHeight += h.height;
            if (rowHeight < BlockSide) {
                startsPage = true;
                // Heights keep adding up across pages; only the first page's
                // size is ever used.
                pages_[pageCount_ - 1].last = n;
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

void Dc6File::Forget(std::string damage) {
    damage_ = std::move(damage);
    header_.nDirections = 0;
    header_.nBlocks = 0;
    frameCount_ = 0;
    frames_.reset();
    const std::string name = name_.empty() ? std::string("(in memory)") : name_;
    ShowMessage("The DC6 file " + name + " is damaged: " + damage_ + ".", "Error", MessageIcon::Error);
}

bool Dc6File::Save(std::string_view path) const {
    if (!data_) return false;
    return SaveFileReplacing(path, Data());
}

}  // namespace kq
