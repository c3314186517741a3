// quillet import on pictures it did not write: ImageMagick's RGBA and 8-bit
// PNGs, an animated GIF and a 24-bit BMP come in with the expected palette
// indexes; damaged, hostile and ill-fitting sources are refused with a
// message, exit 2 and no file written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/cli/test_palette.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

const std::string& PalDat() { return test::TestPalDat(); }

// Act 1's colours as red, green, blue (the file holds blue, green, red).
std::vector<std::array<int, 3>> PaletteColours() {
    // Entry i takes bytes 3i to 3i+2, so the file needs at least 768 bytes. Entry 37, for example,
    // reads red from byte 113, green from 112 and blue from 111.
    const auto bytes = test::ReadFileBytes(PalDat());
    std::vector<std::array<int, 3>> colours;
    for (int i = 0; i < 256; ++i) colours.push_back({bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i]});
    return colours;
}

// CIELAB distance in double precision, and the nearest entry 1..255 by a scan.
std::array<double, 3> Lab(const std::array<int, 3>& c) {
    // Undoes the sRGB transfer curve, since the matrix below applies only to linear light. Channel
    // values are expected in 0..255.
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = lin(c[0]), g = lin(c[1]), b = lin(c[2]);
    // Linear sRGB to XYZ, with x and z divided by the D65 white point. White (255, 255, 255)
    // therefore gives x = y = z = 1, which becomes L = 100 and a = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The straight line replaces the cube root for very dark values and meets it near t =
    // 0.008856, where both give about 0.207. Black gives 16/116, so its L comes out as 116 *
    // 16/116 - 16 = 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Gives the tests an expected index worked out independently of the importer. Index 0 is left out
// because it means transparent, so even black must map to an entry from 1 up.
int NearestByScan(const std::array<int, 3>& c) {
    const auto colours = PaletteColours();
    const auto want = Lab(c);
    int best = 1;
    double bestDistance = 1e300;
    for (int i = 1; i < 256; ++i) {
        const auto lab = Lab(colours[static_cast<std::size_t>(i)]);
        const double d = std::pow(lab[0] - want[0], 2) + std::pow(lab[1] - want[1], 2) + std::pow(lab[2] - want[2], 2);
        // Squared distances order the same way as distances, so no root is taken. The strict
        // comparison keeps the lowest index when the palette repeats a colour, which agrees with
        // IndexOf.
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// One decoded frame. The pixels are palette indexes, width * height of them, top row first, with 0
// for transparent.
struct Dc6Frame {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<int> pixels;
};

// Little-endian read; the caller must leave four bytes from `at`. The top byte is made unsigned
// before its shift, because as a promoted int a value of 0x80 or more would land in the sign bit.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Decodes a DC6 file without the project's own reader, so a fault shared by writer and reader
// cannot hide. Frames come back in one flat list, direction after direction. A file shorter than
// its 24-byte header gives an empty list, which the callers' frame count checks catch.
std::vector<Dc6Frame> ReadDc6(const std::string& path) {
    const auto b = test::ReadFileBytes(path);
    std::vector<Dc6Frame> frames;
    if (b.size() < 24) return frames;
    // Directions times frames per direction. That many 32-bit file offsets follow the header,
    // starting at byte 24.
    const std::uint32_t count = Le32(b, 16) * Le32(b, 20);
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t at = Le32(b, 24 + 4 * n);
        Dc6Frame f{static_cast<int>(Le32(b, at + 4)), static_cast<int>(Le32(b, at + 8)),
                   static_cast<int>(Le32(b, at + 12)), static_cast<int>(Le32(b, at + 16)), {}};
        // The zero fill is what makes skipped pixels transparent, as the row decoder writes only
        // the literal ones.
        f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
        std::size_t p = at + 32;
        // Rows are stored bottom first, while the vector is top first. The inner loop has no
        // condition of its own: only the end-of-row byte leaves it.
        for (int row = f.height - 1; row >= 0; --row)
            for (int x = 0;;) {
                // 0x80 ends the row, a larger byte skips its low seven bits' worth of pixels, and
                // a smaller one is a count of literal indexes that follow. The bytes 02 25 96 80
                // put 37 and 150 in columns 0 and 1 and leave the rest of the row transparent. The
                // test for 0x80 must come first, or it would count as a skip of zero and the row
                // would never end.
                const std::uint8_t c = b[p++];
                if (c == 0x80) break;
                if (c & 0x80) x += c & 0x7F;
                else
                    for (int i = 0; i < c; ++i) f.pixels[static_cast<std::size_t>(row) * f.width + x++] = b[p++];
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

// A picture as ImageMagick's pixel enumeration: rows of "R,G,B,A" cells.
std::string PixelText(const std::vector<std::vector<std::array<int, 4>>>& rows) {
    // The header takes its width from the first row, so there must be at least one row and they
    // must be equally long.
    std::string text = "# ImageMagick pixel enumeration: " + std::to_string(rows[0].size()) + "," +
                       std::to_string(rows.size()) + ",255,srgba\n";
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const auto& p = rows[y][x];
            text += std::to_string(x) + "," + std::to_string(y) + ": (" + std::to_string(p[0]) + "," +
                    std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]) + ")\n";
        }
    return text;
}

// ASSERT_EQ leaves only this helper, not the test that called it. After a failed conversion the
// test carries on and usually fails again at the missing picture.
void Convert(const std::vector<std::string>& args) {
    const auto r = RunProgram("/usr/bin/convert", args);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Returns the exit status instead of asserting on it, so that the same helper serves the tests
// expecting 0 and those expecting 2.
int Import(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::vector<std::string> all{"import"};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = RunProgram(QUILLET_PROGRAM, all);
    if (err) *err = r.err;
    return r.status;
}

// Two opaque colours of the palette, one colour that is not, and a
// transparent pixel, in a 3 x 2 picture.
std::vector<std::vector<std::array<int, 4>>> TestPixels() {
    const auto c = PaletteColours();
    const auto a = c[37], b = c[150];
    // The transparent pixel sits in a corner whose row and column both hold opaque pixels, so
    // cutting the picture to its ink still leaves 3 x 2.
    return {{{a[0], a[1], a[2], 255}, {b[0], b[1], b[2], 255}, {0, 0, 0, 0}},
            {{200, 30, 90, 255}, {a[0], a[1], a[2], 255}, {b[0], b[1], b[2], 255}}};
}

// The lowest index holding a colour (the palette repeats some).
int IndexOf(const std::array<int, 3>& colour) {
    const auto c = PaletteColours();
    // Starts at 1 for the same reason as NearestByScan: an opaque pixel must not be expected at
    // the transparent index.
    for (int i = 1; i < 256; ++i)
        if (c[static_cast<std::size_t>(i)] == colour) return i;
    return -1;
}

void ExpectTestPixels(const Dc6Frame& f) {
    const auto c = PaletteColours();
    ASSERT_EQ(f.width, 3);
    ASSERT_EQ(f.height, 2);
    // Looked up by colour instead of using 37 and 150 directly, because a lower entry may hold the
    // same colour and would then be the index to expect.
    const int a = IndexOf(c[37]), b = IndexOf(c[150]);
    const std::vector<int> want{a, b, 0, NearestByScan({200, 30, 90}), a, b};
    EXPECT_EQ(f.pixels, want);
}

TEST(ImportIndependentPictures, ImageMagickPicturesComeInWithTheNearestColours) {
    const test::TempDir dir;
    test::WriteFile(dir.path("in.txt"), PixelText(TestPixels()));
    struct Case {
        const char* name;
        std::vector<std::string> convert;
    };
    // The PNG32 and PNG8 prefixes force the RGBA and palette forms. Without them ImageMagick
    // chooses a PNG form from the picture's content.
    const std::vector<Case> cases{
        {"rgba.png", {"PNG32:" + dir.path("rgba.png")}},
        {"own-palette.png", {"PNG8:" + dir.path("own-palette.png")}},
        {"still.gif", {dir.path("still.gif")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{dir.path("in.txt")};
        args.insert(args.end(), c.convert.begin(), c.convert.end());
        Convert(args);
        // The output name is the whole source name plus .dc6, as in rgba.png.dc6, so the cases
        // never overwrite one another's results.
        ASSERT_EQ(Import({dir.path(c.name), "-o", dir.path(std::string(c.name) + ".dc6"), "--palette", PalDat()}), 0);
        const auto frames = ReadDc6(dir.path(std::string(c.name) + ".dc6"));
        ASSERT_EQ(frames.size(), 1u);
        ExpectTestPixels(frames[0]);
        EXPECT_EQ(frames[0].left, 0);
        EXPECT_EQ(frames[0].top, 0);
    }
}

TEST(ImportIndependentPictures, TwentyFourBitBmpTakesItsTransparentColourFromTheCommandLine) {
    const test::TempDir dir;
    auto pixels = TestPixels();
    pixels[0][2] = {255, 0, 255, 255};  // magenta stands for transparent
    test::WriteFile(dir.path("in.txt"), PixelText(pixels));
    Convert({dir.path("in.txt"), "-type", "TrueColor", "BMP3:" + dir.path("in.bmp")});
    // Bytes 28 and 29 of a BMP hold its bits per pixel. This check makes sure the test really runs
    // on a 24-bit file and not on a palette one, which so few colours would also allow.
    ASSERT_EQ(test::ReadFileBytes(dir.path("in.bmp"))[28], 24);
    ASSERT_EQ(Import({dir.path("in.bmp"), "-o", dir.path("out.dc6"), "--palette", PalDat(), "--transparent", "255,0,255"}),
              0);
    const auto frames = ReadDc6(dir.path("out.dc6"));
    ASSERT_EQ(frames.size(), 1u);
    ExpectTestPixels(frames[0]);
    // Without the option nothing of an RGB picture is transparent.
    ASSERT_EQ(Import({dir.path("in.bmp"), "-o", dir.path("opaque.dc6"), "--palette", PalDat()}), 0);
    const auto opaque = ReadDc6(dir.path("opaque.dc6"));
    // Element 2 is the magenta pixel, at row 0, column 2. It must now come back as an ordinary
    // colour and not as 0.
    EXPECT_EQ(opaque[0].pixels[2], NearestByScan({255, 0, 255}));
}

TEST(ImportIndependentPictures, AnimatedGifIsOneDirectionOfFramesCutToTheirInk) {
    const test::TempDir dir;
    const auto c = PaletteColours();
    // Frame k is a 5 x 4 canvas with ink at (k, 1) and (k + 1, 2), so its ink box is 2 x 2 with
    // its left edge at k. Both the position and the colour change with k, which exposes frames
    // that are swapped or misplaced.
    auto frame = [&](int k) {
        std::vector<std::vector<std::array<int, 4>>> rows(4, std::vector<std::array<int, 4>>(5, {0, 0, 0, 0}));
        const auto colour = c[static_cast<std::size_t>(40 + k)];
        rows[1][k] = {colour[0], colour[1], colour[2], 255};
        rows[2][k + 1] = {colour[0], colour[1], colour[2], 255};
        return rows;
    };
    // Background disposal clears a frame before the next is drawn. Otherwise earlier pixels would
    // stay visible and the later ink boxes would grow beyond 2 x 2. The settings stand before the
    // input files because ImageMagick applies them to images read afterwards.
    std::vector<std::string> args{"-dispose", "Background", "-delay", "10"};
    for (int k = 0; k < 3; ++k) {
        test::WriteFile(dir.path("f" + std::to_string(k) + ".txt"), PixelText(frame(k)));
        args.push_back(dir.path("f" + std::to_string(k) + ".txt"));
    }
    args.insert(args.end(), {"-loop", "0", dir.path("anim.gif")});
    Convert(args);
    ASSERT_EQ(Import({dir.path("anim.gif"), "-o", dir.path("anim.dc6"), "--palette", PalDat(), "--origin", "0,3"}), 0);
    const auto frames = ReadDc6(dir.path("anim.dc6"));
    ASSERT_EQ(frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Dc6Frame& f = frames[static_cast<std::size_t>(k)];
        const int index = IndexOf(c[static_cast<std::size_t>(40 + k)]);
        // ImageMagick may write each image whole or as its changed part.
        if (f.width == 2) {
            EXPECT_EQ(f.height, 2);
            // The ink runs diagonally from top left to bottom right, so a frame flipped either way
            // would not match.
            EXPECT_EQ(f.pixels, (std::vector<int>{index, 0, 0, index}));
            EXPECT_EQ(f.left, k);
            EXPECT_EQ(f.top, 0);  // rows 1 and 2, origin row 3: Top is the row below the bottom
        } else {
            ADD_FAILURE() << "frame " << k << " is " << f.width << " x " << f.height;
        }
    }
}

// Every bad source: the message names the problem, exit 2, nothing written.
TEST(ImportBadInput, DamagedHostileOrIllFittingSourcesWriteNothing) {
    const test::TempDir dir;
    // The sound pictures are made first, since most of the bad sources below are damaged copies of
    // them or refer to them.
    test::WriteFile(dir.path("in.txt"), PixelText(TestPixels()));
    Convert({dir.path("in.txt"), "PNG32:" + dir.path("good.png")});
    Convert({dir.path("in.txt"), dir.path("good.gif")});
    Convert({dir.path("in.txt"), "-type", "TrueColor", "BMP3:" + dir.path("good.bmp")});
    Convert({dir.path("in.txt"), "-type", "Palette", dir.path("good.pcx")});
    auto truncated = [&](const std::string& from, const std::string& to, std::size_t keep) {
        auto bytes = test::ReadFileBytes(dir.path(from));
        // The minimum keeps resize from lengthening a file that is already shorter than `keep`,
        // which would pad it with zeros instead of cutting it.
        bytes.resize(std::min(bytes.size(), keep));
        test::WriteFile(dir.path(to), bytes);
        return dir.path(to);
    };
    auto hostilePng = [&] {
        // A valid signature and IHDR chunk (CRC and all) claiming 60000 x 60000.
        auto bytes = test::ReadFileBytes(dir.path("good.png"));
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        };
        // Width and height are big-endian at bytes 16 and 20, after the 8-byte signature and the
        // chunk's length and type. At four bytes a pixel the claimed size would need 14.4 GB.
        put32(16, 60000);
        put32(20, 60000);
        std::uint32_t crc = 0xFFFFFFFFu;
        // A PNG chunk's CRC covers its type and data but not its length: here bytes 12 to 28, 4 of
        // type and 13 of data. The checksum is made to match so that a refusal must come from the
        // size and not from a bad CRC.
        for (std::size_t i = 12; i < 29; ++i) {
            crc ^= bytes[i];
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        put32(29, ~crc);
        test::WriteFile(dir.path("hostile.png"), bytes);
        return dir.path("hostile.png");
    };
    auto hostileGif = [&] {
        auto bytes = test::ReadFileBytes(dir.path("good.gif"));
        bytes[6] = bytes[7] = bytes[8] = bytes[9] = 0xFF;  // a screen of 65535 x 65535
        test::WriteFile(dir.path("hostile.gif"), bytes);
        return dir.path("hostile.gif");
    };
    // Writes a sheet description beside a 3 x 2 picture that holds exactly one 3 x 2 cell.
    // `frames` is pasted in as raw JSON, so a cell at x = 3 already lies past the right edge.
    auto sheet = [&](const std::string& name, const std::string& frames) {
        Convert({dir.path("in.txt"), "PNG32:" + dir.path("sheet.png")});
        test::WriteFile(dir.path(name), "{\"image\": \"sheet.png\", \"cell\": {\"width\": 3, \"height\": 2}, "
                                        "\"anchor\": {\"x\": 1, \"y\": 1}, \"frames\": [" + frames + "]}");
        return dir.path(name);
    };
    // A valid entry for that one cell. The uneven sheet uses it as direction 0 with one frame,
    // against two frames in direction 1.
    const std::string frame0 = R"({"direction": 0, "frame": 0, "cell": {"x": 0, "y": 0}, "box": {"x": 0, "y": 0, "width": 3, "height": 2}})";
    auto folder = [&](const std::string& name, std::vector<int> numbers) {
        for (int n : numbers) {
            char file[16];
            // Names run /000.png, /001.png and so on, so {0, 1, 3} leaves a gap at 002. copy_file
            // throws if its target exists, so a folder name can be used with a given number only
            // once.
            std::snprintf(file, sizeof file, "/%03d.png", n);
            std::filesystem::create_directories(dir.path(name));
            std::filesystem::copy_file(dir.path("good.png"), dir.path(name) + file);
        }
        return dir.path(name);
    };
    // `sources` is a function so that a case's files are built only when its turn comes. `says` is
    // a piece of text the error message must contain.
    struct Case {
        const char* what;
        std::function<std::vector<std::string>()> sources;
        std::vector<std::string> options;
        const char* says;
    };
    // The cuts fall at different depths: 60 bytes keep the PNG's 33 bytes of signature and IHDR,
    // while 40 and 100 bytes end inside the BMP and PCX headers.
    const std::vector<Case> cases{
        {"a truncated PNG", [&] { return std::vector<std::string>{truncated("good.png", "cut.png", 60)}; }, {}, "PNG"},
        {"a PNG claiming 60000 x 60000", [&] { return std::vector<std::string>{hostilePng()}; }, {}, "PNG"},
        {"a truncated GIF", [&] { return std::vector<std::string>{truncated("good.gif", "cut.gif", 30)}; }, {}, "GIF"},
        {"a GIF with a huge screen", [&] { return std::vector<std::string>{hostileGif()}; }, {}, "GIF"},
        {"a truncated BMP", [&] { return std::vector<std::string>{truncated("good.bmp", "cut.bmp", 40)}; }, {}, "BMP"},
        {"a truncated PCX", [&] { return std::vector<std::string>{truncated("good.pcx", "cut.pcx", 100)}; }, {}, "PCX"},
        {"no picture at all", [&] { test::WriteFile(dir.path("text.png"), "hello"); return std::vector<std::string>{dir.path("text.png")}; }, {}, "picture"},
        {"a sheet box outside the sheet",
         [&] { return std::vector<std::string>{sheet("outside.json", R"({"direction": 0, "frame": 0, "cell": {"x": 3, "y": 0}, "box": {"x": 0, "y": 0, "width": 3, "height": 2}})")}; },
         {}, "outside"},
        {"a sheet missing a frame",
         [&] { return std::vector<std::string>{sheet("missing.json", R"({"direction": 0, "frame": 1, "cell": {"x": 0, "y": 0}, "box": {"x": 0, "y": 0, "width": 3, "height": 2}})")}; },
         {}, "missing"},
        {"a sheet whose directions differ",
         [&] { return std::vector<std::string>{sheet("uneven.json", frame0 + "," + R"({"direction": 1, "frame": 0, "cell": {"x": 0, "y": 0}, "box": {"x": 0, "y": 0, "width": 3, "height": 2}}, {"direction": 1, "frame": 1, "cell": {"x": 0, "y": 0}, "box": {"x": 0, "y": 0, "width": 1, "height": 1}})")}; },
         {}, "frames"},
        {"a sheet that is no JSON", [&] { test::WriteFile(dir.path("broken.json"), "{\"image\": "); return std::vector<std::string>{dir.path("broken.json")}; }, {}, "JSON"},
        {"a folder missing a frame", [&] { return std::vector<std::string>{folder("gap", {0, 1, 3})}; }, {}, "missing"},
        {"directions that do not divide the frames",
         [&] { return std::vector<std::string>{dir.path("good.png"), dir.path("good.png"), dir.path("good.png")}; },
         {"--directions", "2"}, "divide"},
        {"an output of another kind", [&] { return std::vector<std::string>{dir.path("good.png")}; }, {}, ".dc6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.sources();
        // The case's position in the vector numbers its output, so the loop must take `c` by
        // reference. Separate names also keep one case's file from affecting another's check that
        // nothing was written. The case expecting ".dc6" asks for out-13.png, the wrong kind of
        // output; the rest ask for a .dc6 file.
        const std::string out = dir.path(std::string("out-") + std::to_string(&c - cases.data()) +
                                         (std::string(c.says) == ".dc6" ? ".png" : ".dc6"));
        args.insert(args.end(), {"-o", out, "--palette", PalDat()});
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string err;
        EXPECT_EQ(Import(args, &err), 2) << err;
        EXPECT_NE(err.find("quillet import:"), std::string::npos) << err;
        // Checking the wording as well as the status shows that the source was refused for the
        // intended reason and not for some unrelated one.
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace kq
