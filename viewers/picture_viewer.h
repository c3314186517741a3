#pragma once
// What the PCX and BMP viewers share: one direction of one frame, "Save As"
// enabled while they live, the file saved unchanged in its own format, and
// bounds that are the one frame's box.
#include <cstdint>
#include <string_view>

#include "viewers/viewer.h"

namespace kq {

class PictureViewer : public Viewer {
public:
    int GetDirectionCount() override { return 1; }
    int GetFrameCount() override { return 1; }
    // The extension given (any case): the loaded bytes written unchanged,
    // answering 1 even when the file could not be created (that is
    // reported), so the export driver stops there.
    int SaveNative(const char* path, const char* extension) override;
    void ComputeBounds(int /*direction*/) override { ComputeBoundsFromFrames(); }
    int GetBoundsLeft() override { return boundsLeft; }
    int GetBoundsTop() override { return boundsTop; }
    int GetBoundsRight() override { return boundsRight; }
    int GetBoundsBottom() override { return boundsBottom; }

    // The one-direction table, all entries 0.
    const DirectionOrderTable* directionOrder = nullptr;

protected:
    PictureViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize,
                  const char* ownExtension);
    ~PictureViewer() override;
    // The viewer's own copy of the file's bytes.
    MemBlock CopyOfBytes() const;
    // The file as loaded, for SaveNative.
    virtual std::span<const std::uint8_t> LoadedBytes() const = 0;

private:
    const char* ownExtension_;
};

}  // namespace kq
