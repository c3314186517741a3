#pragma once
// The writer side of an export: the options the user sets, the picture
// source the driver draws from, and the writer interface every output
// format implements. Viewers are export sources; the driver
// (export/export_driver.h) draws their frames and feeds a writer.
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device_context.h"
#include "platform/fault.h"
#include "platform/file_batch.h"
#include "platform/memory.h"

namespace kq {

class DibBitmap;
class Palette;

// The palette index the writers make transparent.
inline constexpr int TransparentIndex = 0;

// The values of the "Export Options" dialog (1640); check boxes hold 1 when
// checked. The two the dialog shows disabled (optimizePalette, enabled) are
// kept but not used; allDirections has Save As export every direction.
struct ExportOptions {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t transparent = 1;
    std::int32_t optimizePalette = 0;
    std::int32_t enabled = 1;
    std::int32_t scale = 0;
    std::int32_t showBoundingBox = 0;
    std::int32_t fullSizeFrames = 0;
    std::int32_t allDirections = 0;
    std::int32_t asPages = 0;
    std::int32_t delay = 1;
};

// What the driver draws from: the frames of one direction with their boxes,
// or, in page mode, pages. Every viewer is one (the operations keep the
// viewer's names and meanings).
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual int GetFrameCount() = 0;
    // Whether the source writes files of the extension (any case) itself,
    // the driver's writers left aside.
    virtual bool SavesNatively(std::string_view /*extension*/) { return false; }
    // Writes the file itself in a format SavesNatively accepts; the fault
    // names the file and why it was not written. Nothing is shown for a
    // fault: the caller says it.
    virtual Status SaveNative(const char* path, const char* extension) = 0;
    virtual void SetPageMode(int flag) = 0;
    virtual void ComputeBounds(int direction) = 0;
    // One frame with its own offsets plus (x, y).
    virtual void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) = 0;
    virtual int GetBoundsLeft() = 0;
    virtual int GetBoundsTop() = 0;
    virtual int GetBoundsRight() = 0;
    virtual int GetBoundsBottom() = 0;
    virtual int GetFrameLeft(int frame) = 0;
    virtual int GetFrameTop(int frame) = 0;
    virtual int GetFrameRight(int frame) = 0;
    virtual int GetFrameBottom(int frame) = 0;
    // Null: the driver writes a grey ramp.
    virtual const Palette* GetPalette() = 0;
};

// A writer of one export. The driver calls Begin; SetColor for the 256
// palette entries; AddFrame once per frame; End; and then releases it.
// The base refuses Begin and does nothing in the others.
class Exporter : public Counted {
public:
    virtual ~Exporter() = default;
    // Ready to take frames, or the fault naming the file that cannot be
    // begun and why.
    virtual Status Begin(const std::string& path, int width, int height, int colors, int bitsPerColor, int background,
                         int frameCount, int direction);
    virtual void SetColor(int index, int red, int green, int blue);
    // The rectangle (x, y, width, height) is the part of `picture` (the
    // whole picture size, 8 bits) to write.
    virtual void AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int background,
                          int transparent, int delay);
    virtual void End();
    // Beyond the four: where the sprite's origin lies in the picture, told
    // after Begin (sprite sheets record it as their anchor).
    virtual void SetOrigin(int /*x*/, int /*y*/) {}

    // Set by a writer when a file could not be written whole (it has reported
    // why already); the driver then does not announce success.
    bool Failed() const { return failed_; }
    // Which file could not be begun or written, and why; nothing while all
    // went well (or for a writer that says no more than Failed()).
    const std::optional<Fault>& Failure() const { return failure_; }

    // Also the driver's, for a Begin that was refused.
    void MarkFailed(Fault fault) {
        failed_ = true;
        if (!failure_) failure_ = std::move(fault);
    }

    // The part of a batch the writer's files go into, the caller finishing
    // the batch (one sync for a whole run); without one each export's files
    // go through a batch of their own, finished at End.
    void WriteInto(FileBatchPart* part) { shared_ = part; }

protected:
    void MarkFailed() { failed_ = true; }

    // The files of one export: the shared part, or a new batch of its own.
    FileBatchPart& StartFiles();
    FileBatchPart& Files() { return current_ ? *current_ : StartFiles(); }
    // A batch of its own is finished (false when that failed); the files of
    // a shared part wait for its batch.
    bool FinishFiles();
    // Drops every file this export has written.
    void DropFiles();

private:
    bool failed_ = false;
    std::optional<Fault> failure_;
    FileBatchPart* shared_ = nullptr;
    std::unique_ptr<FileBatch> own_;
    std::unique_ptr<FileBatchPart> ownPart_;
    FileBatchPart* current_ = nullptr;
    std::size_t mark_ = 0;
};

}  // namespace kq
