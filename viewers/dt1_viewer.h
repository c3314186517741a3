#pragma once
// The viewer of DT1 tile sets: the file header and the chosen tile's header
// as text, the tile drawn around the preview's centre at the zoom and pan.
// The frame list numbers the tiles; there is nothing to export.
#include <memory>

#include "level/dt1_file.h"
#include "viewers/viewer.h"

namespace kq {

class Dt1Viewer : public Viewer {
public:
    // Reads the tiles from the given bytes (the file the main window loaded).
    Dt1Viewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~Dt1Viewer() override;

    int GetFrameCount() override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    // Where the preview puts the anchor of a tile in a bw x bh bitmap.
    static int AnchorX(int bitmapWidth);
    static int AnchorY(int bitmapHeight);

    std::unique_ptr<Dt1File> resource;
};

}  // namespace kq
