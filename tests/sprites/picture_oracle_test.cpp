// PCX and BMP files written by an independent encoder (ImageMagick) from a
// picture made in the test: every pixel's colour, read through the file's
// own palette, is the colour the test put there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/bmp_image.h"
#include "sprites/pcx_image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// One pure function, Colour, defines the test picture, so no expected data is stored: Encode calls
// it to write the pixels out, and the tests call it again to know what each decoded pixel must be.
// Encode leaves its files in the fixture's temporary directory and returns the converter's output
// as bytes, which go straight into PcxImage or BmpImage. Palette indexes are turned back into
// colours by EntryColour before the comparison. Message boxes are recorded during a test, so one
// raised while reading fails the test with its text.
constexpr const char* Convert = "/usr/bin/convert";
// An odd width makes bitmap rows need padding: 11 pixels take 6 bytes at 4 bits, 11 at 8 bits and
// 33 at 24 bits, padded to 8, 12 and 36.
constexpr int Width = 11;
constexpr int Height = 6;

// 0x00RRGGBB of pixel (x, y) in a picture of `count` colours: 7 fit the
// encoder's 4-bit form exactly, 40 need its 8-bit form.
std::uint32_t Colour(int x, int y, int count) {
    const std::uint32_t i = static_cast<std::uint32_t>((x * 5 + y * 17) % count);
    // With i at most 39 each part fits its byte: 234, 60 and 118 at the extremes. The three parts
    // of one colour always differ, so swapped channels show. Pixel (3, 2) of 40 colours has i = 49
    // % 40 = 9, giving 0x36D21C.
    return (i * 6) << 16 | (255 - i * 5) << 8 | (i * 3 + 1);
}

// The test's picture as a PPM, turned into `target` by ImageMagick.
std::vector<std::uint8_t> Encode(const test::TempDir& dir, int count, const std::vector<std::string>& options,
                                 const std::string& target) {
    std::string ppm = "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            ppm += static_cast<char>(Colour(x, y, count) >> 16);
            ppm += static_cast<char>(Colour(x, y, count) >> 8);
            ppm += static_cast<char>(Colour(x, y, count));
        }
    test::WriteFile(dir.path("in.ppm"), ppm);
    std::vector<std::string> args = {dir.path("in.ppm")};
    args.insert(args.end(), options.begin(), options.end());
    // The format prefix decides what is written, as the name "out" has no extension to tell it.
    args.push_back(target + ":" + dir.path("out"));
    const test::ProgramResult result = test::RunProgram(Convert, args);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(result.status, 0) << result.err;
    return test::ReadFileBytes(dir.path("out"));
}

std::uint32_t EntryColour(const Palette& palette, int index) { return palette.GetEntryPixel(index) & 0xFFFFFF; }

class PictureOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(Convert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    test::TempDir dir;
    ScopedRecordingMessageBoxes boxes;
};

TEST_F(PictureOracleTest, AnImageMagickPcxReadsBackThroughItsOwnPalette) {
    const PcxImage image(Encode(dir, 40, {"-type", "Palette"}, "PCX"));
    ASSERT_TRUE(boxes->Shown().empty()) << boxes->Shown()[0].text;
    ASSERT_TRUE(image.Drawable());
    ASSERT_NE(image.GetImagePalette(), nullptr);
    ASSERT_EQ(image.Width(), Width);
    ASSERT_EQ(image.Height(), Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(EntryColour(*image.GetImagePalette(), image.Pixels()[y * Width + x]), Colour(x, y, 40))
                << x << "," << y;
}

TEST_F(PictureOracleTest, ImageMagickBitmapsOfFourEightAndTwentyFourBitsReadBack) {
    struct Form {
        int bits;
        int colours;
        std::vector<std::string> options;
    };
    const std::vector<Form> forms = {
        {4, 7, {"-type", "Palette", "-define", "bmp:format=bmp3"}},
        {8, 40, {"-type", "Palette", "-define", "bmp:format=bmp3"}},  // run-length coded
        {8, 40, {"-type", "Palette", "-compress", "None", "-define", "bmp:format=bmp3"}},
        {8, 40, {"-type", "Palette"}},  // a version 5 header of 124 bytes
        {24, 40, {"-type", "TrueColor"}},
    };
    for (const Form& form : forms) {
        boxes->Clear();
        const BmpImage image(Encode(dir, form.colours, form.options, "BMP"));
        EXPECT_EQ(image.Header().bitsPerPixel, form.bits);
        ASSERT_TRUE(boxes->Shown().empty()) << boxes->Shown()[0].text;
        ASSERT_NE(image.Picture(), nullptr) << form.bits;
        ASSERT_EQ(image.Width(), Width);
        ASSERT_EQ(image.Height(), Height);
        const DibBitmap& picture = *image.Picture();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // Rows are found by stride, not by width, as they may be padded.
                const std::uint8_t* row = picture.Bits() + y * picture.Stride();
                // One byte per pixel is a palette index; otherwise a pixel is four bytes, low byte
                // first, with the top one ignored.
                const std::uint32_t colour = picture.BitsPerPixel() == 8
                                                 ? EntryColour(*image.GetImagePalette(), row[x])
                                                 : LoadLe32(row + 4 * x) & 0xFFFFFF;
                ASSERT_EQ(colour, Colour(x, y, form.colours)) << form.bits << " bits " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace kq
