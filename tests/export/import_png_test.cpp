// The import's PNG reader and a header naming more pixels than the file can
// hold: deflate makes at most 1032 bytes of one, so such a file is refused
// before its picture is made; the most compressible real file still reads.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "export/import_picture.h"
#include "export/png_exporters.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The file's IHDR (right after the signature) made to name width x height,
// its CRC made right.
Bytes WithSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    PutU32(png, 16, width);
    PutU32(png, 20, height);
    PutU32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

TEST(ImportPng, AHeaderNamingMorePixelsThanTheFileCanHoldIsRefusedBeforeReading) {
    const Bytes pixel = {10, 20, 30};
    const Bytes small = kq::EncodeRgbPng(1, 1, pixel);
    ASSERT_FALSE(small.empty());
    ASSERT_TRUE(kq::ReadPngPicture(small, "small.png").has_value());
    // 8192 x 8192 x 3 bytes is 192 MiB: more than 1032 times the file.
    const auto large = kq::ReadPngPicture(WithSize(small, 8192, 8192), "large.png");
    ASSERT_FALSE(large.has_value());
    EXPECT_EQ(large.error().kind, kq::FaultKind::Damaged);
    EXPECT_NE(large.error().detail.find("need more data than its"), std::string::npos) << large.error().detail;
}

TEST(ImportPng, TheMostCompressibleFileStillReads) {
    // All zero: deflate's best case, near its 1032 to 1.
    const int side = 1024;
    const Bytes zeros(static_cast<std::size_t>(3 * side * side), 0);
    const Bytes png = kq::EncodeRgbPng(side, side, zeros);
    ASSERT_FALSE(png.empty());
    const auto picture = kq::ReadPngPicture(png, "zeros.png");
    ASSERT_TRUE(picture.has_value()) << picture.error().detail << " (" << png.size() << " bytes)";
    EXPECT_EQ(picture->width, side);
    EXPECT_EQ(picture->height, side);
}

}  // namespace
