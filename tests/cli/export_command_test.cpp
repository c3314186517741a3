// quillet export, run for real on the demo folder: one file into every
// target kind, a wildcard batch into a folder (the same with one job and
// with several), a batch with a damaged file, a folder that cannot be
// written, and the same bytes as "Save As" writes.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_driver.h"
#include "viewers/export_options_dialog.h"
#include "sprites/dc6_file.h"
#include "sprites/dcc_file.h"
#include "sprites/frame_drawing.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/dcc_viewer.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

// Has 8 directions of 6 frames, which the expected names and image counts below rely on: the last
// frame is 005 and the last direction's GIF is 28.
const char* const Ghost = "data\\global\\monsters\\demo\\demoghost.dcc";
const char* const Torch = "data\\global\\monsters\\demo\\demotorch.dcc";

std::string Char() { return Demo().path("game/d2char.mpq"); }

// d2char.mpq holds no palette: act 1's from d2data.mpq as a local file.
const std::string& PalDat() {
    // The static is set on the first call, which writes the file; later calls only hand back the
    // path, so the tests can use it in any order or alone.
    static const std::string path = [] {
        const std::string p = Demo().path("act1-pal.dat");
        test::WriteFile(p, *test::StormReadFile(Demo().path("game/d2data.mpq"), "data\\global\\palette\\ACT1\\pal.dat"));
        return p;
    }();
    return path;
}

// Every regular file below a folder, by relative path, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Tree(const std::string& root) {
    // The map sorts by path, so two trees compare equal whatever order the file system lists them
    // in. Empty folders leave no entry. The iterator throws when the root does not exist, so
    // callers that may have no output check for that first.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = test::ReadFileBytes(entry.path().string());
    return files;
}

// Returns -1 both when the file cannot be opened and when it does not decode to its end, so a
// broken GIF cannot pass for one with fewer images.
int GifImages(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return -1;
    const int images = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &error);
    return images;
}

TEST(QuilletExport, OneFileIntoEveryTargetKind) {
    test::TempDir out;
    struct Case {
        const char* target;
        std::vector<std::string> extra;
        const char* expected;
    };
    // The extension of the target picks the format, and its stem names the folder: g.gif becomes
    // g_gif/00.gif. For the picture formats the last of the six frames, 005, is looked for, so a
    // run that stops early fails. The sheets use the stems s and a to stay apart from the plain
    // PNG export. DC6 and DCC hold all frames in one file and get no folder.
    const Case cases[] = {{"g.gif", {}, "g_gif/00.gif"},        {"g.pcx", {}, "g_pcx/00/005.pcx"},
                          {"g.bmp", {}, "g_bmp/00/005.bmp"},    {"g.png", {}, "g_png/00/005.png"},
                          {"s.png", {"--sheet"}, "s_sheet/00.json"}, {"a.png", {"--sheet", "--direction", "all"}, "a_sheet/all.png"},
                          {"g.dc6", {}, "g.dc6"},               {"g.dcc", {}, "g.dcc"}};
    for (const Case& c : cases) {
        std::vector<std::string> args{"export", Char(), Ghost, "-o", out.path(c.target), "--palette", PalDat()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = RunProgram(QUILLET_PROGRAM, args);
        EXPECT_EQ(r.status, 0) << c.target << ": " << r.err;
        // An export that succeeds must also be silent on the error stream; a warning fails the
        // case even with exit status 0.
        EXPECT_EQ(r.err, "") << c.target;
        EXPECT_TRUE(std::filesystem::is_regular_file(out.path(c.expected))) << c.expected;
    }
    EXPECT_EQ(GifImages(out.path("g_gif/00.gif")), 6);
    // A DCC exported as DCC must come out as the very bytes in the archive, not as a new encoding
    // of the same frames.
    EXPECT_EQ(test::ReadFileBytes(out.path("g.dcc")), *test::StormReadFile(Char(), Ghost));
    // No --palette is given here: with the game folder the program finds colours itself, whereas
    // d2char.mpq alone would be refused, as the last test shows.
    const auto all = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), Ghost, "-o", out.path("d.gif"),
                                                  "--direction", "all"});
    EXPECT_EQ(all.status, 0) << all.err;
    // A DCC's directions are named by their angle slots, 8 directions apart.
    for (const char* name : {"d_gif/00.gif", "d_gif/04.gif", "d_gif/28.gif"})
        EXPECT_EQ(GifImages(out.path(name)), 6) << name;
}

TEST(QuilletExport, TheDemoDccsConvertToDc6FramesThatDrawAsTheDccsFrames) {
    test::TempDir out;
    for (const char* name : {Ghost, Torch}) {
        const auto r = RunProgram(QUILLET_PROGRAM, {"export", Char(), name, "-o", out.path("x.dc6"), "--palette", PalDat()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::uint8_t> source = *test::StormReadFile(Char(), name);
        DccFile dcc(name, source.data(), static_cast<std::uint32_t>(source.size()), 0);
        const Dc6File dc6(test::ReadFileBytes(out.path("x.dc6")));
        ASSERT_EQ(dc6.GetDirectionCount(), dcc.GetDirectionCount());
        ASSERT_EQ(dc6.GetFramesPerDirection(), dcc.GetFramesPerDirection());
        for (int j = 0; j < dcc.GetDirectionCount(); ++j) {
            // GetFileDirectionDc6 is asked only after its direction has been decoded, and the
            // frames of each direction are compared before the next one is decoded.
            dcc.DecodeDirection(j, 0, 1);
            const Dc6File* decoded = dcc.GetFileDirectionDc6(j);
            ASSERT_NE(decoded, nullptr);
            for (int k = 0; k < dcc.GetFramesPerDirection(); ++k) {
                // The converted file numbers its frames through all directions, while the decoded
                // one starts at 0 for each. With 6 frames per direction, frame 3 of direction 2 is
                // n = 15 in the first and k = 3 in the second.
                const int n = j * dcc.GetFramesPerDirection() + k;
                const Dc6FrameHeader h = dc6.GetFrameHeader(n);
                const DccFrameRecord& f = dcc.Frame(j, k);
                // Both sides are widened to one integer type, since the two headers need not use
                // the same ones, and a failure then prints all five values together.
                EXPECT_EQ(std::vector<std::int64_t>({h.width, h.height, h.left, h.top, h.length}),
                          std::vector<std::int64_t>({f.width, f.height, f.xoffset, f.yoffset, f.coded_bytes}));
                // Each bitmap is 2 pixels wider and taller than the frame, which is drawn at 1, 1,
                // so there is room around it. Both start filled with 9: pixels the frame leaves
                // alone then compare equal, and a stray one shows up.
                DibBitmap a(h.width + 2, h.height + 2, 8), b(h.width + 2, h.height + 2, 8);
                a.Fill(9);
                b.Fill(9);
                BlitDc6Frame(dc6, a, n, 1, 1);
                BlitDc6Frame(*decoded, b, k, 1, 1);
                EXPECT_EQ(std::vector<std::uint8_t>(a.Bits(), a.Bits() + a.ImageSize()),
                          std::vector<std::uint8_t>(b.Bits(), b.Bits() + b.ImageSize()))
                    << name << " " << j << "/" << k;
            }
        }
        // The layout: offsets from the end of the table on, without gaps.
        const std::vector<std::uint8_t> bytes = test::ReadFileBytes(out.path("x.dc6"));
        // The first frame starts after the 24-byte header and one 4-byte offset per frame. For the
        // ghost's 48 frames that is 24 + 192 = 216.
        std::uint32_t at = 24 + 4 * static_cast<std::uint32_t>(dc6.GetFrameCount());
        for (int n = 0; n < dc6.GetFrameCount(); ++n) {
            EXPECT_EQ(dc6.GetFrameOffset(n), at);
            // Each frame takes a 32-byte header and then its codes, so the sum is where the next
            // frame must start.
            at += 32 + static_cast<std::uint32_t>(dc6.GetFrameCodes(n).size());
        }
        // After the last frame the sum must be the file's length, so nothing may follow the last
        // frame's codes.
        EXPECT_EQ(at, bytes.size());
    }
}

TEST(QuilletExport, AWildcardBatchWritesEachFileAtItsGamePathTheSameWithOneOrManyJobs) {
    test::TempDir one, many;
    // The pattern is in another letter case than the archive's names and uses slashes, so it
    // matches only if both differences are ignored. The last ? takes in .dc6 and .dcc alike.
    const std::vector<std::string> base{"export", Char(), "DATA/global/*/DEMO/*.dc?", "--format", "pcx", "--palette", PalDat()};
    auto args = [&](const test::TempDir& dir, const char* jobs) {
        std::vector<std::string> a = base;
        // Adds both options with empty values and then fills these in, counted from the end: the
        // folder is third from last, after -C, and the number of jobs is last, after -j.
        for (const char* extra : {"-C", "", "-j", ""}) a.emplace_back(extra);
        a[a.size() - 3] = dir.path();
        a[a.size() - 1] = jobs;
        return a;
    };
    const auto r1 = RunProgram(QUILLET_PROGRAM, args(one, "1"));
    const auto r4 = RunProgram(QUILLET_PROGRAM, args(many, "4"));
    EXPECT_EQ(r1.status, 0) << r1.err;
    EXPECT_EQ(r4.status, 0) << r4.err;
    // Messages must not depend on which job finishes first, so the error output is compared as
    // well as the files.
    EXPECT_EQ(r1.err, r4.err);
    const auto tree = Tree(one.path());
    EXPECT_EQ(tree, Tree(many.path()));
    for (const char* file : {"data/global/chars/demo/demoorb_pcx/00/000.pcx",
                             "data/global/chars/demo/demowisp_pcx/00/009.pcx",
                             "data/global/monsters/demo/demoghost_pcx/00/005.pcx",
                             "data/global/monsters/demo/demotorch_pcx/00/007.pcx"})
        EXPECT_EQ(tree.count(file), 1u) << file;
    // The ring and the arrows are in other folders.
    for (const auto& [name, bytes] : tree) EXPECT_EQ(name.find("ring"), std::string::npos) << name;
}

TEST(QuilletExport, ABatchGoesOnAfterADamagedFileAndExitsOne) {
    test::TempDir dir;
    const std::vector<std::uint8_t> good = test::Dc6Bytes(1, 1, {test::Solid(2, 2, 'a', 1, 1)});
    std::vector<std::uint8_t> damaged = good;
    // With one frame the header and offset table take 24 + 4 = 28 bytes, so 30 leaves 2 of the 32
    // bytes of the frame header. The file starts like a good DC6 and breaks off inside its frame.
    damaged.resize(30);
    ASSERT_TRUE(test::MakeStormArchive(dir.path("a.mpq"), {{"data\\a.dc6", good},
                                                           {"data\\b.dc6", damaged},
                                                           {"data\\c.dc6", good}}));
    // Run with one job and with several, because the failure must be reported alike whether the
    // files are done in turn or side by side.
    for (const char* jobs : {"1", "3"}) {
        const std::string target = dir.path(std::string("out") + jobs);
        const auto r = RunProgram(QUILLET_PROGRAM,
                                  {"export", dir.path("a.mpq"), "data\\*.dc6", "-C", target, "-j", jobs, "--palette", PalDat()});
        // One failed file among several gives 1, while the test below expects 2 when the only file
        // asked for could not be written.
        EXPECT_EQ(r.status, 1);
        // One line for the one fault, saying that nothing was written.
        EXPECT_EQ(r.err.rfind("quillet export: data\\b.dc6: damaged DC6 file: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with("; not exported\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(std::filesystem::exists(target + "/data/a_gif/00.gif"));
        // c.dc6 is listed after the damaged file, so its GIF shows that the batch went on.
        EXPECT_TRUE(std::filesystem::exists(target + "/data/c_gif/00.gif"));
        EXPECT_FALSE(std::filesystem::exists(target + "/data/b_gif/00.gif"));
    }
}

TEST(QuilletExport, AFolderThatCannotBeWrittenLeavesNoFileUnderTheTargetName) {
    test::TempDir dir;
    // A plain file sits where the export needs a folder, so the folder cannot be made. Unlike
    // taking away write permission, this also stops a test run as root.
    test::WriteFile(dir.path("out/data/global/monsters/demo/demoghost_gif"), std::string_view("a file, not a folder"));
    test::WriteFile(dir.path("out/data/global/monsters/demo/demoghost_png"), std::string_view("a file, not a folder"));
    for (const char* format : {"gif", "png"}) {
        const auto r =
            RunProgram(QUILLET_PROGRAM, {"export", Char(), Ghost, "-C", dir.path("out"), "--format", format, "--palette", PalDat()});
        EXPECT_EQ(r.status, 2) << format;  // one file, not written
        // The file that could not be made, and why, once.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The format completes the path, as in demoghost_gif, so the message has to name the very
        // place that was blocked.
        EXPECT_NE(r.err.find("quillet export: " + dir.path("out/data/global/monsters/demo/demoghost_") + format),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("; not exported"), std::string::npos) << r.err;
    }
    // Only folders and the two blocking files may be left; a temporary file that was not cleaned
    // up would be found here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path("out")))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename().string().starts_with("demoghost_"))
            << entry.path();
}

TEST(QuilletExport, WritesWhatSaveAsWritesByteForByte) {
    test::TempDir dir;
    const std::vector<std::uint8_t> palDat = *test::StormReadFile(Demo().path("game/d2data.mpq"),
                                                                 "data\\global\\palette\\ACT1\\pal.dat");
    test::WriteFile(dir.path("pal.dat"), palDat);
    // Direction 3, delay 7 and the box option are the same choices that are made in the viewer and
    // its dialog below; change one side and the bytes no longer match.
    const auto r = RunProgram(QUILLET_PROGRAM, {"export", Char(), Ghost, "-o", dir.path("cli/ghost.gif"), "--direction",
                                                "3", "--palette", dir.path("pal.dat"), "--delay", "7", "--box"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The same through the desktop program's command, headless.
    HeadlessWindows hw;
    test::ScopedViewState state;
    // pal.dat has 3 bytes per colour and the palette entries have 4, the fourth staying 0. Colour
    // 10 moves from bytes 30 to 32 to entries 40 to 42, and 256 colours fill all 1024 bytes.
    std::uint8_t entries[1024] = {};
    for (int i = 0; i < 256; ++i) {
        entries[4 * i] = palDat[3 * i];
        entries[4 * i + 1] = palDat[3 * i + 1];
        entries[4 * i + 2] = palDat[3 * i + 2];
    }
    // The colours the desktop's palette chooser would hand the viewer.
    PaletteChoice colors;
    colors.palette = std::make_unique<Palette>(entries, 256);
    colors.entries = PaletteEntries(entries);
    colors.background = 0;
    const std::vector<std::uint8_t> bytes = *test::StormReadFile(Char(), Ghost);
    {
        // Declared before the viewer, so it is destroyed after it: the working directory changes
        // back only once the viewer is gone.
        test::ScopedWorkingDirectory cwd(dir.path());
        DccViewer viewer(nullptr, Ghost, bytes.data(), static_cast<int>(bytes.size()));
        // The viewer gets a pointer, not a copy, so colors is declared outside this block and
        // outlives it.
        viewer.paletteChoice = &colors;
        viewer.SetDirection(3, 0);
        // The file name and the dialog's answers have to be in place before SaveAs is called, as
        // the test gets no turn of its own until that call returns.
        hw.Backend().QueueSaveFileAnswer(dir.path("gui/ghost.gif"));
        hw.Backend().WhenIdle([&] {
            const Hwnd d = FindDialogByTemplate(ExportOptionsTemplate);
            hw.Type(d, ExportDelayId, "7");
            InputClick(GetDlgItem(d, ExportBoundingBoxId));
            hw.Click(d, IDOK);
        });
        viewer.SaveAs();
    }
    // Exactly one box may appear, the closing message; an error or a question on the way would
    // make it two.
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Conversion Complete\nThe files are in " + dir.path("gui/ghost_gif"));
    // Display direction 3 of 8 is angle slot 12.
    const auto gui = test::ReadFileBytes(dir.path("gui/ghost_gif/12.gif"));
    // Two empty results would compare equal below, so the desktop's file is first shown to have
    // content.
    EXPECT_FALSE(gui.empty());
    EXPECT_EQ(test::ReadFileBytes(dir.path("cli/ghost_gif/12.gif")), gui);
}

TEST(QuilletExport, ACofCompositeExportsAsQuilletCofDrawsIt) {
    test::TempDir out;
    const char* const Walk = "data\\global\\chars\\DK\\COF\\DKWL1HS.cof";
    // Asks for --full-size so that the GIF has the same width and height as the picture from cof
    // render, which is checked below before any pixel is compared.
    const auto r = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), Walk, "-o", out.path("wl.gif"),
                                                "--direction", "2", "--full-size"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Frame 1 is the second frame, the same one taken from the GIF as SavedImages[1].
    const auto ppm = RunProgram(QUILLET_PROGRAM, {"cof", "render", "--game", Demo().path("game"), Walk, "--direction",
                                                  "2", "--frame", "1", "-o", out.path("f1.ppm")});
    ASSERT_EQ(ppm.status, 0) << ppm.err;
    // P6, width, height, 255, then red, green, blue per pixel.
    const std::vector<std::uint8_t> picture = test::ReadFileBytes(out.path("f1.ppm"));
    // Only the first 40 bytes are read as text, enough for the header; the min keeps a shorter
    // file from being read past its end.
    std::istringstream header(std::string(picture.begin(), picture.begin() + std::min<std::size_t>(picture.size(), 40)));
    std::string magic;
    int width = 0, height = 0, depth = 0;
    header >> magic >> width >> height >> depth;
    // The pixels are found from the end of the file, so the header's exact length does not matter:
    // a picture of 20 x 10 has its pixels in the last 600 bytes.
    const std::size_t start = picture.size() - static_cast<std::size_t>(width) * height * 3;

    int error = 0;
    GifFileType* gif = DGifOpenFileName(out.path("wl_gif/02.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_GT(gif->ImageCount, 1);
    EXPECT_EQ(std::vector<int>({gif->SWidth, gif->SHeight}), std::vector<int>({width, height}));
    const SavedImage& frame = gif->SavedImages[1];
    // The frame must cover the whole picture, or index i would mean one pixel in the GIF and
    // another in the PPM.
    ASSERT_EQ(frame.ImageDesc.Width * frame.ImageDesc.Height, width * height);
    int differing = 0, ink = 0;
    for (int i = 0; i < width * height; ++i) {
        const GifColorType c = gif->SColorMap->Colors[frame.RasterBits[i]];
        const std::uint8_t* p = &picture[start + 3 * static_cast<std::size_t>(i)];
        // Colours are compared, not palette indexes, because the PPM has none. Each comparison
        // yields 0 or 1, so the sum counts the pixels that differ in at least one channel.
        differing += c.Red != p[0] || c.Green != p[1] || c.Blue != p[2];
        // Counts the pixels that are not index 0. Without it two blank pictures would agree and
        // the test would prove nothing.
        ink += frame.RasterBits[i] != 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 50);
    // Closed only now because frame refers to memory that belongs to gif.
    DGifCloseFile(gif, &error);

    // The other head (the first found is HRN) changes the picture; a bad
    // choice is a usage error.
    const auto other = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), Walk, "-o",
                                                    out.path("hm.gif"), "--direction", "2", "--full-size", "--variant",
                                                    "HD=LIT"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(test::ReadFileBytes(out.path("hm_gif/02.gif")), test::ReadFileBytes(out.path("wl_gif/02.gif")));
    const auto bad = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), Walk, "-o",
                                                  out.path("x.gif"), "--variant", "XX=LIT"});
    // XX is not a part of this composite that could be chosen, so the command must stop with the
    // status of a usage error.
    EXPECT_EQ(bad.status, 2);
}

TEST(QuilletExport, PcxAndBmpPicturesExportAsOneFrameAndSaveUnchanged) {
    test::TempDir out;
    struct Case {
        const char* name;
        const char* native;
    };
    for (const Case& c : {Case{"data\\global\\ui\\demo\\demotitle.pcx", "t.pcx"},
                          Case{"data\\global\\ui\\demo\\demobanner.bmp", "t.bmp"}}) {
        // Drops the "t." in front, so "t.pcx" gives "pcx". The two GIF exports then land in
        // pcx_gif and bmp_gif and do not overwrite each other.
        const std::string stem = std::string(c.native).substr(2);  // pcx, bmp
        const auto gif = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), c.name, "-o",
                                                      out.path(stem + ".gif")});
        ASSERT_EQ(gif.status, 0) << gif.err;
        EXPECT_EQ(GifImages(out.path(stem + "_gif/00.gif")), 1) << c.name;
        const auto native = RunProgram(QUILLET_PROGRAM, {"export", "--game", Demo().path("game"), c.name, "-o",
                                                         out.path(c.native)});
        ASSERT_EQ(native.status, 0) << native.err;
        // Saving in the picture's own format must give back the archive's bytes, so any new
        // encoding would fail here.
        EXPECT_EQ(test::ReadFileBytes(out.path(c.native)), *test::StormReadFile(Char(), c.name)) << c.name;
    }
}

TEST(QuilletExport, WildcardsWithGameMatchTheGameArchivesListsAndWithLocalTheModFolderEachFileOnce) {
    test::TempDir dir;
    const std::vector<std::uint8_t> sprite = test::Dc6Bytes(1, 1, {test::Solid(2, 2, 'a', 1, 1)});
    // The same file in two archives' lists, and in another case in a third.
    std::filesystem::create_directories(dir.path("game"));
    ASSERT_TRUE(test::MakeStormArchive(dir.path("game/patch_d2.mpq"), {{"data\\a\\two.dc6", sprite}}));
    ASSERT_TRUE(test::MakeStormArchive(dir.path("game/d2data.mpq"),
                                       {{"data\\A\\One.dc6", sprite}, {"data\\a\\two.dc6", sprite}}));
    ASSERT_TRUE(test::MakeStormArchive(dir.path("game/d2char.mpq"),
                                       {{"DATA\\a\\one.dc6", sprite}, {"data\\b\\three.dc6", sprite}}));
    // The mod folder: one file of its own, one the archives have too.
    test::WriteFile(dir.path("mod/data/a/four.dc6"), sprite);
    test::WriteFile(dir.path("mod/data/a/One.dc6"), sprite);
    test::WriteFile(dir.path("mod/data/a/notes.txt"), std::string_view("not a sprite"));
    // Runs the export with the mod folder handed to RunProgram, not named among the arguments, and
    // returns the result with the sorted paths of the files written. A run that writes nothing may
    // leave no output folder, which gives an empty list.
    const auto exported = [&](const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> args{"export", "--game", dir.path("game")};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-C", dir.path(out), "--palette", PalDat()});
        const auto r = RunProgram(QUILLET_PROGRAM, args, dir.path("mod"));
        std::vector<std::string> folders;
        if (std::filesystem::exists(dir.path(out)))
            for (const auto& [name, bytes] : Tree(dir.path(out))) folders.push_back(name);
        return std::make_pair(r, folders);
    };
    // Two patterns matching the same files: each exported once, in the
    // spelling of the first list that has it (patch_d2, d2exp, d2data, d2char).
    auto [game, gameFiles] = exported("game-out", {"data/A/*.DC6", "data\\?\\one.dc6"});
    EXPECT_EQ(game.status, 0) << game.err;
    // Four archive entries match but only two files come out. One.dc6 keeps the spelling of
    // d2data.mpq, whose list comes before the one with DATA\a\one.dc6, and two.dc6 is in two
    // archives under one name. Capital A sorts before small a.
    EXPECT_EQ(gameFiles, (std::vector<std::string>{"data/A/One_gif/00.gif", "data/a/two_gif/00.gif"}));

    auto [local, localFiles] = exported("local-out", {"--local", "data/a/*.dc6", "*three*"});
    EXPECT_EQ(local.status, 0) << local.err;
    // With --local the mod's four.dc6 joins the archives' files. The mod's data/a/One.dc6 does not
    // come out a second time, and the name from the archive list is kept. The second pattern still
    // reaches three.dc6, which only an archive has.
    EXPECT_EQ(localFiles, (std::vector<std::string>{"data/A/One_gif/00.gif", "data/a/four_gif/00.gif",
                                                    "data/a/two_gif/00.gif", "data/b/three_gif/00.gif"}));

    // A pattern nothing matches is a name not found; the others are still exported.
    auto [none, noneFiles] = exported("none-out", {"data/a/four*", "data/b/*"});
    EXPECT_EQ(none.status, 1);
    // four.dc6 does exist in the mod folder, but without --local that folder is not searched, so
    // the pattern counts as unmatched.
    EXPECT_NE(none.err.find("no file in the game's archives matches data/a/four*"), std::string::npos) << none.err;
    EXPECT_EQ(noneFiles, std::vector<std::string>{"data/b/three_gif/00.gif"});
}

TEST(QuilletExport, BadCommandLinesAreUsageErrors) {
    // In turn: no target at all, both kinds of target at once, a width that is not a number, a
    // wildcard with a single target file, and an unknown option.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", Char(), Ghost}, {"export", Char(), Ghost, "-o", "x.gif", "-C", "d"},
          {"export", Char(), Ghost, "-o", "x.gif", "--width", "w"}, {"export", Char(), "data\\*", "-o", "x.gif", "--palette", PalDat()},
          {"export", Char(), Ghost, "-o", "x.gif", "--bogus"}}) {
        const auto r = RunProgram(QUILLET_PROGRAM, args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
    }
    const auto missing =
        RunProgram(QUILLET_PROGRAM, {"export", Char(), "data\\no.dc6", "-o", "/tmp/x.gif", "--palette", PalDat()});
    // Without colours: the archive has no palette.
    const auto colourless = RunProgram(QUILLET_PROGRAM, {"export", Char(), Ghost, "-o", "/tmp/x.gif"});
    EXPECT_EQ(colourless.status, 2);
    // A well-formed command naming a file that is not there gives 1, which keeps it apart from the
    // usage errors above.
    EXPECT_EQ(missing.status, 1);
}

}  // namespace
}  // namespace kq
