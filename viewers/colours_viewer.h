#pragma once
// A pal.dat: its 256 colours as a 16 x 16 grid of squares, the column
// numbers above and each row's first index beside it; the frame list's
// index is marked and its colour given in the pane.
// The file holds blue, green, red per colour (768 bytes), or four bytes per
// colour (1024).
#include <array>
#include <cstdint>

#include "viewers/document_viewer.h"

namespace kq {

class ColoursViewer : public DocumentViewer {
public:
    ColoursViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    // A frame per colour, so the lists step through them.
    int GetFrameCount() override { return 256; }
    void SetFrame(int) override;

    // 0x00RRGGBB per index; black past the file's end.
    std::array<std::uint32_t, 256> colours{};
    int held = 0;  // colours the file holds

protected:
    std::size_t LineCount() const override { return 0; }
    std::string LineText(std::size_t) const override { return {}; }
};

}  // namespace kq
