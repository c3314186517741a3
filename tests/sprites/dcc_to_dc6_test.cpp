// Converting DCC files into DC6: the layout (header, table in the DCC's own
// direction order, next-frame and length fields, no gaps) and every frame
// indexing and drawing as the DCC's decoded frame does.
#include "sprites/dcc_to_dc6.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/sprites/dcc_test_support.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::BuildDcc;
using test::DccPicture;
using test::DccUnderTest;

// Reads a little-endian word without a bounds check, so callers check the size first. The top byte
// is widened to unsigned before its shift, because a value such as 0xEE shifted by 24 does not fit
// a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Checks the converted bytes against the DCC, frame by frame.
void ExpectConversionOf(DccFile& dcc, const std::vector<std::uint8_t>& bytes) {
    // Call this after converting. A failed ASSERT leaves only this function, and the calling test
    // runs on.
    const int directions = dcc.GetDirectionCount();
    const int frames = dcc.GetFramesPerDirection();
    // The size is checked before the reads below, since the header of 24 bytes and the whole
    // offset table are indexed directly.
    ASSERT_GE(bytes.size(), 24u + 4u * directions * frames);
    EXPECT_EQ(U32(bytes, 0), 6u);
    EXPECT_EQ(U32(bytes, 4), 1u);
    EXPECT_EQ(U32(bytes, 8), 0u);
    EXPECT_EQ(U32(bytes, 12), 0xEEEEEEEEu);
    EXPECT_EQ(U32(bytes, 16), static_cast<std::uint32_t>(directions));
    EXPECT_EQ(U32(bytes, 20), static_cast<std::uint32_t>(frames));
    // The first frame right after the table; each frame's next-frame field
    // is the next entry, the last one the end of the file.
    std::uint32_t expected = 24 + 4 * directions * frames;
    // For 8 directions of 12 frames the table takes 384 bytes, so the first frame must lie at 24 +
    // 384 = 408. The next-frame field is the seventh word of a frame's header, hence at + 24.
    for (int n = 0; n < directions * frames; ++n) {
        const std::uint32_t at = U32(bytes, 24 + 4 * n);
        EXPECT_EQ(at, expected) << n;
        const std::uint32_t next = n + 1 < directions * frames ? U32(bytes, 24 + 4 * (n + 1)) : bytes.size();
        EXPECT_EQ(U32(bytes, at + 24), next) << n;
        expected = next;
    }
    EXPECT_EQ(expected, bytes.size());

    const Dc6File dc6(bytes);
    ASSERT_EQ(dc6.GetFrameCount(), directions * frames);
    for (int j = 0; j < directions; ++j) {
        // Asks by file direction and not by display slot, because the table keeps the DCC's own
        // order; entry j * frames + k must match this direction's frame k.
        const Dc6File* decoded = dcc.GetFileDirectionDc6(j);
        ASSERT_NE(decoded, nullptr);
        for (int k = 0; k < frames; ++k) {
            const int n = j * frames + k;
            const DccFrameRecord& record = dcc.Frame(j, k);
            const Dc6FrameHeader h = dc6.GetFrameHeader(n);
            // All six fields are compared as one vector of a wide signed type, so signed offsets
            // and unsigned sizes compare by value and a failure prints them together. The length
            // must be the DCC's coded_bytes, carried over from the frame record.
            EXPECT_EQ(std::vector<std::int64_t>({h.flipped, h.width, h.height, h.left, h.top, h.length}),
                      std::vector<std::int64_t>({0, record.width, record.height, record.xoffset, record.yoffset,
                                                 record.coded_bytes}))
                << j << "/" << k;
            // Drawn alone and at an offset over a filled picture: the same pixels.
            DibBitmap a(h.width + 4, h.height + 4, 8), b(h.width + 4, h.height + 4, 8);
            // The fill of 77 makes holes differ from pixels drawn with index 0, which Picture
            // cannot show because it starts from 0. The four extra rows and columns reveal pixels
            // drawn outside the frame.
            a.Fill(77);
            b.Fill(77);
            BlitDc6Frame(dc6, a, n, 2, 3);
            BlitDc6Frame(*decoded, b, k, 2, 3);
            EXPECT_EQ(std::vector<std::uint8_t>(a.Bits(), a.Bits() + a.ImageSize()),
                      std::vector<std::uint8_t>(b.Bits(), b.Bits() + b.ImageSize()))
                << j << "/" << k;
            EXPECT_EQ(test::Picture(dc6, n), test::Picture(*decoded, k));
        }
    }
}

TEST(DccToDc6Test, EightDirectionsOfTwelveFramesKeepTheFilesOrder) {
    std::vector<std::vector<DccPicture>> directions;
    for (int d = 0; d < 8; ++d) {
        std::vector<DccPicture> frames;
        for (int f = 0; f < 12; ++f) {
            // Digit, width, height and offsets all vary with d or f, so swapped entries differ in
            // something the checks compare. The dot leaves a hole at the start of the first row.
            const char c = static_cast<char>('1' + (d + f) % 9);
            std::vector<std::string> rows(static_cast<std::size_t>(1 + f % 3), std::string(static_cast<std::size_t>(2 + d % 4), c));
            rows[0][0] = '.';
            frames.push_back({rows, d - 4, f - 6, {}});
        }
        directions.push_back(frames);
    }
    DccUnderTest dcc(BuildDcc(directions));
    const std::optional<CountedVector<std::uint8_t>> bytes = ConvertDccToDc6(*dcc);
    ASSERT_TRUE(bytes.has_value());
    const std::vector<std::uint8_t> plain(bytes->begin(), bytes->end());
    EXPECT_EQ(U32(plain, 16), 8u);
    EXPECT_EQ(U32(plain, 20), 12u);
    // File direction 3's frame 0 is entry 36.
    const Dc6File dc6(plain);
    // Left is d - 4 = -1 and top is f - 6 = -6. Left alone identifies the direction, so an order
    // by display slot would be noticed.
    EXPECT_EQ(dc6.GetFrameHeader(36).left, -1);
    EXPECT_EQ(dc6.GetFrameHeader(36).top, -6);
    ExpectConversionOf(*dcc, plain);
}

TEST(DccToDc6Test, EveryStreamKindConvertsPixelForPixel) {
    const std::vector<std::vector<DccPicture>> directions{
        {{{"12.1", "2..2", "1221"}, -2, 3, {}}, {{"3333", "3434", "5555", "5555", ".55."}, 0, 0, {}}},
        {{{"a"}, 5, -5, {}}, {{"ab", "ba"}, 1, 1, {}}}};
    // The same pictures are encoded twice, with default options and then with both optional
    // streams present and raw codes alternating, so the decoder takes different paths to the same
    // pixels.
    test::DccEncodeOptions all;
    all.equalCellsStream = true;
    all.encodingTypeStream = true;
    all.raw = test::RawCodes::Alternate;
    for (const test::DccEncodeOptions& options : {test::DccEncodeOptions{}, all}) {
        DccUnderTest dcc(BuildDcc(directions, options));
        const auto bytes = ConvertDccToDc6(*dcc);
        ASSERT_TRUE(bytes.has_value());
        ExpectConversionOf(*dcc, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
}

TEST(DccToDc6Test, SavedFileIsTheConversionAndADamagedFileWritesNothing) {
    ScopedRecordingMessageBoxes boxes;
    test::TempDir dir;
    DccUnderTest dcc(BuildDcc({{{{"12"}, 0, 0, {}}}}));
    // The folder "a" is not created by the test, so saving has to make it.
    ASSERT_TRUE(SaveAsDc6(*dcc, dir.path("a/b.dc6")));
    const auto bytes = ConvertDccToDc6(*dcc);
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b.dc6")), std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(SaveDcc(*dcc, dir.path("a/c.dcc")));
    // Saving as DCC must give back the input bytes unchanged, so they are compared with a second
    // build of the same picture.
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/c.dcc")), BuildDcc({{{{"12"}, 0, 0, {}}}}));

    std::vector<std::uint8_t> damaged = BuildDcc({{{{"12"}, 0, 0, {}}}});
    // Losing the last three bytes leaves the headers readable, so the fault comes up only when the
    // conversion decodes the direction. The save must then fail without leaving a file at the
    // target path.
    damaged.resize(damaged.size() - 3);
    DccUnderTest broken(damaged);
    boxes->Clear();
    const Status saved = SaveAsDc6(*broken, dir.path("d.dc6"));
    ASSERT_FALSE(saved);
    EXPECT_FALSE(std::filesystem::exists(dir.path("d.dc6")));
    // Said by the caller, in the words the desktop has always used.
    EXPECT_TRUE(boxes->Shown().empty());
    // The returned error carries its own caption, "Export to dc6", where a fault found in decoding
    // is shown under "Error".
    const FaultBox box = DesktopMessageFor(saved.error());
    EXPECT_NE(box.text.find(" is damaged and cannot be converted."), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Export to dc6");
}

}  // namespace
}  // namespace kq
