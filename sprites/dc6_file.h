#pragma once
// A whole DC6 sprite file in memory with its frame index and pages.
//
// Indexing checks the file before anything points into it. The file as a
// whole:
// - holds the 24-byte header; nDirections and nBlocks are not negative, and
//   their product is small enough for the frame offset table (4 bytes an
//   entry) to lie inside the file; a file without frames (either count 0)
//   may name at most Dc6MaxEmptyCount of the other.
// A file that breaks one of these rules is indexed as having no directions
// and no frames. Each frame:
// - has its 32-byte header inside the file;
// - has as coded rows the bytes from the end of its header up to the nearest
//   other frame header that starts after it, or to the end of the file; the
//   blitters never read beyond them;
// - has width and height not negative, width at most Dc6MaxFrameWidth, and
//   height at most the number of coded bytes (every row needs its end-of-row
//   code).
// A frame that breaks one of these is left out: it keeps its number but has
// an all-zero header and no codes, so it draws nothing, and FrameDamage says
// why; the other frames stay usable. A frame whose codes end before its last
// end-of-row code is cut short: it is drawn as far as its codes go, and
// FrameCutShort says how far. Either way FileFault names the file and the
// worst fault (shown as "Error" when something is left out, "Warning" when
// everything is drawn, if only in part) and its bytes are kept, so Save
// still writes them unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/game_file_source.h"
#include "platform/fault.h"
#include "platform/memory.h"
#include "sprites/dc6_layout.h"
#include "sprites/dc6_prepared.h"

namespace kq {

// Wider than any picture of the game; keeps sums of widths and the positions
// derived from them far from overflowing.
inline constexpr std::int32_t Dc6MaxFrameWidth = 65535;
inline constexpr int Dc6MaxPages = 200;
// Most directions, or frames per direction, a file without frames may name
// (the game's files have at most 32 and 256): lists are filled from them.
inline constexpr std::int32_t Dc6MaxEmptyCount = 256;
// minLeft and minTop of a file without frames.
inline constexpr int Dc6NoFrameOffset = 32000;

// A picture assembled from frames laid out in rows (blocks of 256 x 256).
struct Dc6Page {
    int first = 0;  // absolute frame number of the page's first frame
    int last = 0;   // and of its last frame
    int width = 0;
    int height = 0;
};

class Dc6File : public Counted {
public:
    // The game path's file from `files`. A file not found gives a file
    // without data, directions or frames.
    Dc6File(const GameFileSource& files, std::string_view gamePath);
    // Takes ownership of `size` bytes. `name` only names the data in its
    // faults; the reader shows nothing, the caller says FileFault().
    Dc6File(MemBlock data, std::uint32_t size, std::string_view name = {});
    // Copies the bytes.
    explicit Dc6File(std::span<const std::uint8_t> bytes, std::string_view name = {});

    Dc6File(const Dc6File&) = delete;
    Dc6File& operator=(const Dc6File&) = delete;

    // 0 for a file without data or a damaged one.
    int GetDirectionCount() const { return header_.nDirections; }
    int GetFramesPerDirection() const { return header_.nBlocks; }
    // nDirections x nBlocks: absolute frame numbers run from 0 below this.
    int GetFrameCount() const { return frameCount_; }
    // The file's header, with both counts 0 when the file is damaged.
    const Dc6Header& GetHeader() const { return header_; }
    // The header of an absolute frame number; an all-zero header (a frame that
    // draws nothing) for a number the index does not hold or a frame left out.
    Dc6FrameHeader GetFrameHeader(int frame) const;
    // The frame's coded rows (see the bounds above); empty for a number the
    // index does not hold or a frame left out.
    std::span<const std::uint8_t> GetFrameCodes(int frame) const;
    // What drawing keeps of the frame (sprites/dc6_prepared.h), decoded on
    // first use and kept with the file; nothing for a number the index does
    // not hold or a frame left out.
    const Dc6PreparedFrame& GetPreparedFrame(int frame) const;
    // File offset of the frame's header as the table gives it, 0 for a number
    // the index does not hold.
    std::uint32_t GetFrameOffset(int frame) const;
    // Why the frame was left out ("it has 40 rows but only 12 coded bytes");
    // empty for a usable frame and for a number the index does not hold.
    std::string FrameDamage(int frame) const;
    // Number of frames left out.
    int DamagedFrameCount() const { return damagedFrames_; }
    // How far a cut-short frame's codes go ("its codes end after 3 of its
    // 10 rows"); empty for a frame whose codes finish it, one left out, and a
    // number the index does not hold.
    std::string FrameCutShort(int frame) const;
    // Number of frames drawn only in part.
    int CutShortFrameCount() const { return cutShortFrames_; }

    int GetPageCount() const { return pageCount_; }
    // Page record k; an all-zero record when there is no page k.
    const Dc6Page& GetPage(int k) const;

    // Smallest Left and Top over all frames (Dc6NoFrameOffset without frames).
    int MinLeft() const { return minLeft_; }
    int MinTop() const { return minTop_; }
    // Sum of the widths of the frames up to and including the first whose
    // width is not 256.
    int FirstRowWidth() const { return firstRowWidth_; }

    // The game path it was fetched by; empty when built from bytes.
    const std::string& Path() const { return path_; }
    std::span<const std::uint8_t> Data() const { return {data_.get(), data_ ? size_ : 0}; }
    bool HasData() const { return data_ != nullptr; }
    // Why the file was found damaged (the file's fault, or the first frame
    // left out or cut short); empty when it was not.
    const std::string& Damage() const { return damage_; }
    // The same as a fault value: an error when no frame is left to draw, a
    // warning beside the frames still drawn; none for a sound file.
    std::optional<Fault> FileFault() const;
    // Why the frame was left out, as a fault; nothing for a usable frame.
    std::optional<Fault> FrameProblem(int frame) const;

    // Writes the bytes unchanged to a local path ("\" and "/" both separate
    // folders), creating its folders first. The old file is replaced only by
    // a complete new one. The fault names the path and the system's reason
    // (shown as "Cannot Create File" when it cannot be created), or says
    // there is no data to write; nothing is shown.
    Status Save(std::string_view path) const;

private:
    // CutShort frames are drawn; the others are left out.
    enum class FrameFault : std::uint8_t { None, HeaderOutside, NegativeSize, TooWide, TooFewCodes, CutShort };
    struct FrameEntry {
        std::uint32_t offset = 0;    // of the frame header
        std::uint32_t codesEnd = 0;  // one past the frame's coded rows
        FrameFault fault = FrameFault::None;
        std::int32_t rowsCoded = 0;  // rows the codes finish, for a frame cut short
    };

    void Index();
    // Checks the layout and fills frames_; the damage that leaves the file
    // without frames, or empty.
    std::string BuildFrameIndex(const Dc6Header& fileHeader);
    void BuildPages();
    void Forget(std::string damage);
    void Report(std::string damage);
    bool Usable(int frame) const {
        return frame >= 0 && frame < frameCount_ &&
               (frames_[frame].fault == FrameFault::None || frames_[frame].fault == FrameFault::CutShort);
    }

    std::string path_;
    std::string name_;
    MemBlock data_;
    std::uint32_t size_ = 0;
    Dc6Header header_;
    int frameCount_ = 0;
    std::unique_ptr<FrameEntry[], MemFreeDeleter> frames_;
    int pageCount_ = 0;
    std::array<Dc6Page, Dc6MaxPages> pages_{};
    int minLeft_ = Dc6NoFrameOffset;
    int minTop_ = Dc6NoFrameOffset;
    int firstRowWidth_ = 0;
    int damagedFrames_ = 0;
    int cutShortFrames_ = 0;
    std::string damage_;
    // Filled on first use: the file never changes after indexing, so what is
    // decoded from it stays true.
    mutable CountedVector<Dc6PreparedFrame> prepared_;
    mutable CountedVector<std::uint8_t> spansDecoded_;
};

}  // namespace kq
