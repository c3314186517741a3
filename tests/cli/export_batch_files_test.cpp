// quillet export's batch run in this process, on its workers: every file of
// the run waits in one batch that the caller finishes with one sync, so
// nothing takes its name before; a sprite that fails keeps none of its files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/export_batch.h"
#include "platform/file_batch.h"
#include "sprites/palette_choice.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One direction, one frame of 2 x 1 pixels, `left` and `right`.
Bytes Dc6(std::uint8_t left, std::uint8_t right) {
    Bytes b;
    for (std::uint32_t v : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, 1u, 28u}) Put32(b, v);
    for (std::uint32_t v : {0u, 2u, 1u, 0u, 0u, 0u, 0u, 4u}) Put32(b, v);
    b.insert(b.end(), {0x02, left, right, 0x80});
    return b;
}

// The palette indexes of a GIF's first image, read by giflib.
Bytes GifPixels(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return {};
    Bytes pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& image = gif->SavedImages[0];
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

TEST(ExportBatchFiles, EveryFileOfTheRunWaitsForTheOneSyncAndAFailedSpriteKeepsNone) {
    test::TempDir dir;
    std::vector<cli::ExportTask> tasks;
    constexpr int Sprites = 24;
    for (int i = 0; i < Sprites; ++i) {
        const std::string name = dir.path("s" + std::to_string(100 + i) + ".dc6");
        test::WriteFile(name, Dc6(static_cast<std::uint8_t>(1 + i), static_cast<std::uint8_t>(200 - i)));
        // GIF files and PCX sequences alike.
        const bool gif = i % 2 == 0;
        tasks.push_back({name, dir.path("out/s" + std::to_string(100 + i) + (gif ? ".gif" : ".pcx")),
                         gif ? "GIF" : "PCX"});
    }
    // Its frame header runs past the end of the file.
    Bytes cut = Dc6(1, 2);
    cut.resize(40);
    test::WriteFile(dir.path("cut.dc6"), cut);
    tasks.push_back({dir.path("cut.dc6"), dir.path("out/cut.gif"), "GIF"});

    const std::vector<std::string> written = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < Sprites; ++i)
            names.push_back(dir.path("out/s" + std::to_string(100 + i) +
                                     (i % 2 == 0 ? "_gif/00.gif" : "_pcx/00/000.pcx")));
        return names;
    }();
    // The GIFs' pixels are palette indexes: any palette does.
    PaletteChoice colors;
    ResetDrawingColors(colors);
    FileBatch files;
    testing::internal::CaptureStderr();
    const int status = cli::RunExportBatch(tasks, cli::ExportRequest{}, colors, nullptr, false, {}, 4, false, files);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("cut.dc6"), std::string::npos) << err;
    for (const std::string& name : written) EXPECT_FALSE(std::filesystem::exists(name)) << name;

    ASSERT_TRUE(files.Finish());
    EXPECT_EQ(files.Syncs(), 1);
    for (int i = 0; i < Sprites; ++i) {
        SCOPED_TRACE(written[i]);
        ASSERT_TRUE(std::filesystem::exists(written[i]));
        if (i % 2 != 0) continue;
        EXPECT_EQ(GifPixels(written[i]), (Bytes{static_cast<std::uint8_t>(1 + i), static_cast<std::uint8_t>(200 - i)}));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out/cut_gif")));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path("out")))
        EXPECT_EQ(entry.path().filename().string().find(".quillet-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace kq
