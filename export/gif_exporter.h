#pragma once
// Animated GIF export: one file per export, "<stem>_gif/<direction>.gif",
// every frame an image with the export's delay and transparency.
#include <memory>
#include <optional>
#include <string>

#include "export/exporter.h"
#include "export/gif_encoder.h"

namespace kq {

class GifExporter : public Exporter {
public:
    // Creates the file's folders and the file (written whole at End, into
    // the batch part given, else a batch of its own); when it cannot be
    // created the system's text is shown ("Error") and the fault returned.
    Status Begin(const std::string& path, int width, int height, int colors, int bitsPerColor, int background,
                 int frameCount, int direction) override;
    void SetColor(int index, int red, int green, int blue) override;
    void AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int background, int transparent,
                  int delay) override;
    void End() override;

    // The file Begin chose.
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    std::optional<std::size_t> file_;  // in Files()
    std::optional<GifEncoder> encoder_;
};

// "<stem>_gif/%02d.gif" for a chosen target path.
std::string GifFileName(const std::string& path, int direction);

}  // namespace kq
