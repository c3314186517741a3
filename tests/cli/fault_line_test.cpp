// Every quillet command that reads a file, on a damaged file, a file of the
// wrong kind and a name that is not there: one line on standard error per fault, all in the
// form "quillet CMD: NAME: reason" (or "quillet CMD: warning: ..."), and the
// exit status the README gives (2 damaged or wrong kind, 1 not found, 0 for
// a warning beside a result).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/picture_files.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_dc6.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RunProgram;

// One direction, two frames of 2 x 1 pixels; frame 1 claims `secondHeight`
// rows of its 4 coded bytes.
Bytes Dc6(std::uint32_t secondHeight = 1) { return test::TinyDc6(2, secondHeight); }

Bytes Text(std::string_view text) { return test::TextBytes(text); }

// One run of quillet: the arguments after the program name, and what Check expects back. Since
// line is matched only as a prefix, a case can stop before the detailed reason and leave its
// wording open.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;  // what the one line on standard error starts with
};

// GoogleTest builds a new fixture for each test, so SetUp runs again every time and two tests can
// both write names such as whole.dc6 or sprite.dc6. Each test writes its own faulty files with
// Write, lists its commands as cases and hands them to Check.
class FaultLines : public ::testing::Test {
protected:
    void SetUp() override {
        archive_ = dir_.path("a.mpq");
        // The archive is whole and holds data\x.txt alone, which is why every data\none name in
        // the tests is a name not found. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(test::MakeStormArchive(archive_, {{"data\\x.txt", Text("x"), 0, 0}}));
        test::MpqBuilder damaged;
        // The two sectors add up to the stated file size: 4096 + 904 = 5000. Only the contents of
        // bad.bin get damaged, so the archive itself still opens and the fault is reported against
        // the file inside it.
        const std::uint32_t block = damaged.AddSectored("bad.bin", 5000, {Bytes(4096, 1), Bytes(904, 2)}, 0x200);
        // Byte 4 starts the second 32-bit offset of the block, the one where sector 0 ends; 0xFFFF
        // puts that end at 65535. The patch has to come before Build, which produces the bytes
        // that are written.
        StoreLe32(&damaged.Block(block).data[4], 0xFFFF);  // sector 0 claims more than 4096 bytes
        test::WriteFile(dir_.path("damaged.mpq"), damaged.Build());
        // 256 colours of three bytes each, 768 in all. They are all the same colour, which is
        // enough because no test here looks at the pixels.
        test::WriteFile(dir_.path("pal.dat"), Bytes(768, 9));
    }

    // Returns the full path because the program is given that path and the expected line has to
    // quote it exactly.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.path(name);
        test::WriteFile(path, bytes);
        return path;
    }

    // Runs the cases in order and keeps going after a mismatch, so one run shows every failing
    // command. The joined arguments go into each failure message, since the loop gives no other
    // sign of which case failed.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string joined;
            for (const std::string& a : c.args) joined += a + " ";
            const auto r = RunProgram(QUILLET_PROGRAM, c.args);
            EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
            // Counting newlines catches a second message as well as a missing one, and a last line
            // without its newline.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << "\n" << r.err;
            // With a start position of 0, rfind can match only at the very beginning: it gives 0
            // when the output starts with the expected text and npos otherwise.
            EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << joined << "\n" << r.err;
        }
    }

    test::TempDir dir_;
    std::string archive_;
};

TEST_F(FaultLines, SpriteAndPictureCommands) {
    Bytes wholeDc6 = Dc6();
    // Bytes 16 to 19 are the little-endian direction count. With the middle bytes still 0 from the
    // count of 1, it becomes 0x3F0000FF, over a billion directions, each wanting its own frame
    // pointers.
    wholeDc6[16] = 0xFF;  // a frame table that cannot lie in the file
    wholeDc6[19] = 0x3F;
    const std::string damagedDc6 = Write("whole.dc6", wholeDc6);
    // Only frame 1 is spoiled here; the header and frame 0 stay good. The same file can therefore
    // give a failure for --frame 1 and a mere warning for --frame 0.
    const std::string frameDc6 = Write("frame.dc6", Dc6(50));
    const std::string text = Write("readme.dc6", Text("# not a sprite\n"));
    const std::string textDcc = Write("readme.dcc", Text("# not a sprite\n"));
    Bytes pcx = test::BuildPcx({.rows = test::PatternRows(4, 4)});
    // Cutting the tail leaves the header in place, so the file is still recognised as PCX and
    // counts as damaged. The BMP command below gets the same file as one of the wrong kind.
    pcx.resize(pcx.size() - 5);
    const std::string cutPcx = Write("cut.pcx", pcx);
    // A complete BMP under a .pcx ending: the refusal has to come from the contents, as the name
    // looks right.
    const std::string bmpAsPcx = Write("b.pcx", test::BuildBmp({.width = 1, .height = 1, .bitsPerPixel = 24, .pixels = {{1}}}));
    std::vector<std::vector<std::uint32_t>> rows(4, std::vector<std::uint32_t>(6, 0x102030));
    Bytes bmp = test::BuildBmp({.width = 6, .height = 4, .bitsPerPixel = 24, .pixels = rows});
    // A row of 6 pixels takes 18 bytes, padded to 20 in a BMP, so losing 10 bytes cuts into the
    // last stored row while the headers stay whole.
    bmp.resize(bmp.size() - 10);
    const std::string cutBmp = Write("cut.bmp", bmp);
    const std::string pal = dir_.path("pal.dat");
    const std::string out = dir_.path("out.ppm");
    const std::string none = "data\\none";

    Check({
        {{"dc6", "info", damagedDc6}, 2, "quillet dc6: " + damagedDc6 + ": damaged DC6 file: "},
        {{"dc6", "info", text}, 2, "quillet dc6: " + text + ": not a DC6 file: "},
        {{"dc6", "info", archive_, none + ".dc6"}, 1, "quillet dc6: " + none + ".dc6: not found in " + archive_},
        // The frame asked for left out spoils the render; another one is a
        // warning beside it.
        {{"dc6", "render", frameDc6, "--frame", "1", "--palette", pal, "-o", out}, 2,
         "quillet dc6: " + frameDc6 + ": damaged DC6 file: frame 1 is left out: "},
        {{"dc6", "render", frameDc6, "--frame", "0", "--palette", pal, "-o", out}, 0,
         "quillet dc6: warning: " + frameDc6 + ": damaged DC6 file: frame 1 is left out: "},
        {{"dcc", "info", textDcc}, 2, "quillet dcc: " + textDcc + ": not a DCC file: "},
        {{"dcc", "info", archive_, none + ".dcc"}, 1, "quillet dcc: " + none + ".dcc: not found in " + archive_},
        {{"pcx", "info", cutPcx}, 2, "quillet pcx: " + cutPcx + ": damaged PCX file: "},
        {{"pcx", "info", bmpAsPcx}, 2, "quillet pcx: " + bmpAsPcx + ": not a PCX file: "},
        {{"pcx", "info", archive_, none + ".pcx"}, 1, "quillet pcx: " + none + ".pcx: not found in " + archive_},
        {{"bmp", "info", cutBmp}, 2, "quillet bmp: " + cutBmp + ": damaged BMP file: "},
        {{"bmp", "info", cutPcx}, 2, "quillet bmp: " + cutPcx + ": not a BMP file: "},
        {{"bmp", "info", archive_, none + ".bmp"}, 1, "quillet bmp: " + none + ".bmp: not found in " + archive_},
        {{"pl2", "info", Write("tiny.pl2", Bytes(500, 1))}, 2,
         "quillet pl2: " + dir_.path("tiny.pl2") + ": damaged PL2 file: "},
        {{"pl2", "info", archive_, none + ".pl2"}, 1, "quillet pl2: " + none + ".pl2: not found in " + archive_},
        {{"cof", "info", archive_, none + ".cof"}, 1, "quillet cof: " + none + ".cof: not found in " + archive_},
    });
    EXPECT_TRUE(std::filesystem::exists(out));  // written beside the warning
}

// A local file that is not there is a name not found, like one missing from
// an archive, for every command that reads one.
TEST_F(FaultLines, MissingLocalFilesAreNamesNotFound) {
    std::vector<Case> cases;
    // These nine commands share the form "KIND info PATH", so the kind serves as command, file
    // ending and part of the expected line. The paths are never written.
    for (const char* kind : {"dc6", "dcc", "pcx", "bmp", "pl2", "cof", "dt1", "ds1", "wav"}) {
        const std::string missing = dir_.path(std::string("missing.") + kind);
        cases.push_back({{kind, "info", missing}, 1, "quillet " + std::string(kind) + ": " + missing + ": not found"});
    }
    const std::string table = dir_.path("missing.txt"), strings = dir_.path("missing.tbl");
    // table takes its path with no action and tbl uses dump, so neither fits the loop above.
    cases.push_back({{"table", table}, 1, "quillet table: " + table + ": not found"});
    cases.push_back({{"tbl", "dump", strings}, 1, "quillet tbl: " + strings + ": not found"});
    Check(cases);
}

TEST_F(FaultLines, LevelCommands) {
    const std::string sprite = Write("sprite.dc6", Dc6());
    // Ten bytes are expected to count as damaged, while a complete DC6 sprite is the wrong kind.
    // The ds1 render case reuses the short.ds1 written for the info case; that works because the
    // whole list, with its Write calls, is built before Check starts the first command.
    Check({
        {{"dt1", "info", Write("short.dt1", Bytes(10, 7))}, 2,
         "quillet dt1: " + dir_.path("short.dt1") + ": damaged DT1 file: "},
        {{"dt1", "info", sprite}, 2, "quillet dt1: " + sprite + ": not a DT1 file: "},
        {{"dt1", "info", archive_, "data\\none.dt1"}, 1, "quillet dt1: data\\none.dt1: not found in " + archive_},
        {{"ds1", "info", Write("short.ds1", Bytes(10, 7))}, 2,
         "quillet ds1: " + dir_.path("short.ds1") + ": damaged DS1 file: "},
        {{"ds1", "render", dir_.path("short.ds1"), "--palette", dir_.path("pal.dat"), "-o", dir_.path("map.ppm")}, 2,
         "quillet ds1: " + dir_.path("short.ds1") + ": damaged DS1 file: "},
        {{"ds1", "info", sprite}, 2, "quillet ds1: " + sprite + ": not a DS1 file: "},
        {{"ds1", "info", archive_, "data\\none.ds1"}, 1, "quillet ds1: data\\none.ds1: not found in " + archive_},
    });
    // A render that fails must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.path("map.ppm")));
}

TEST_F(FaultLines, ArchiveAndExportCommands) {
    const std::string damaged = dir_.path("damaged.mpq");
    Bytes wholeDc6 = Dc6();
    wholeDc6[16] = 0xFF;
    wholeDc6[19] = 0x3F;
    const std::string damagedDc6 = Write("whole.dc6", wholeDc6);
    const std::string text = Write("readme.dc6", Text("# not a sprite\n"));
    const std::string pal = dir_.path("pal.dat");
    // For a file inside an archive the line names the file first and the archive after "its copy
    // in"; for a local file the path itself is the name.
    Check({
        {{"cat", archive_, "data\\none.txt"}, 1, "quillet cat: data\\none.txt: not found in " + archive_},
        {{"cat", damaged, "bad.bin"}, 2, "quillet cat: bad.bin: damaged file: its copy in " + damaged},
        {{"table", archive_, "data\\none.txt"}, 1, "quillet table: data\\none.txt: not found in " + archive_},
        {{"table", damaged, "bad.bin"}, 2, "quillet table: bad.bin: damaged file: its copy in " + damaged},
        {{"extract", damaged, "bad.bin", "-C", dir_.path("x")}, 2,
         "quillet extract: bad.bin: damaged file: its copy in " + damaged},
        {{"export", damagedDc6, "-o", dir_.path("a.gif"), "--palette", pal}, 2,
         "quillet export: " + damagedDc6 + ": damaged DC6 file: "},
        {{"export", text, "-o", dir_.path("b.gif"), "--palette", pal}, 2,
         "quillet export: " + text + ": not a DC6 file: "},
        {{"export", damaged, "bad.bin", "-C", dir_.path("x"), "--palette", pal}, 2,
         "quillet export: bad.bin: damaged file: its copy in " + damaged},
    });
    EXPECT_FALSE(std::filesystem::exists(dir_.path("a.gif")));
}

TEST_F(FaultLines, DccDocumentAndModCommands) {
    // A DCC too short for its header, and one whose only direction claims a
    // PixelMask stream beyond its bytes.
    const std::string shortDcc = Write("short.dcc", Bytes{0x74, 0x06, 0x00});
    test::DccRawDirection pastEnd = test::EncodeDccDirection({{{"55", "56"}, 0, 1, {}}});
    // The override changes the size that is claimed, not the encoded bytes: 524,288 for a frame of
    // 2 x 2 pixels. It must be set before LayOutDcc writes the direction out.
    pastEnd.pixelMaskSizeOverride = 1 << 19;
    const std::string badDirection = Write("direction.dcc", test::LayOutDcc({pastEnd}));
    // One text serves as the wrong kind for wav and import, and as the archive that cannot be
    // opened for find, list, cat, add, remove and compact.
    const std::string text = Write("readme.txt", Text("# not a table, sound or archive\n"));
    const std::string shortTbl = Write("short.tbl", Bytes(10, 1));
    // The RIFF size of 8 is correct, four bytes for WAVE and four for junk, so the file is
    // recognised as WAV. The fault is that the chunk ends after its name, without the size that
    // must follow.
    const std::string badWav = Write("bad.wav", Bytes{'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
    const std::string cutBmp = Write("cut.bmp", Bytes{'B', 'M', 0x10, 0});
    const std::string pal = dir_.path("pal.dat");
    const std::string missing = dir_.path("missing.png");
    // Never created. For pack and diff a missing folder is expected to give status 2, unlike a
    // missing file, which gives 1.
    const std::string noFolder = dir_.path("no-such-folder");
    // A plain file used as a parent folder makes creating blocker/x.dc6 fail with ENOTDIR. The
    // expected text comes from strerror, so the system's wording is not fixed in the test.
    const std::string blocker = Write("blocker", Text("a file where a folder would go"));
    // A good sprite, so that the export case can fail only because of its target.
    const std::string sprite = Write("sprite.dc6", Dc6());
    const std::string none = "data\\none";
    Check({
        {{"dcc", "info", shortDcc}, 2, "quillet dcc: " + shortDcc + ": damaged DCC file: "},
        {{"dcc", "render", badDirection, "--palette", pal, "-o", dir_.path("d.ppm")}, 2,
         "quillet dcc: " + badDirection + ": damaged DCC file: "},
        {{"tbl", "dump", shortTbl}, 2, "quillet tbl: " + shortTbl + ": damaged string table file: "},
        {{"tbl", "dump", archive_, none + ".tbl"}, 1, "quillet tbl: " + none + ".tbl: not found in " + archive_},
        {{"wav", "info", badWav}, 2, "quillet wav: " + badWav + ": damaged WAV file: "},
        {{"wav", "info", text}, 2, "quillet wav: " + text + ": not a WAV file: "},
        {{"wav", "info", archive_, none + ".wav"}, 1, "quillet wav: " + none + ".wav: not found in " + archive_},
        {{"find", "x", text}, 2, "quillet find: " + text + ": cannot open the archive"},
        {{"list", text}, 2, "quillet list: " + text + ": cannot open the archive"},
        {{"cat", text, "data\\x.txt"}, 2, "quillet cat: " + text + ": cannot open the archive"},
        {{"extract", archive_, none + ".txt", "-C", dir_.path("x")}, 1,
         "quillet extract: " + none + ".txt: not found in " + archive_},
        {{"import", missing, "-o", dir_.path("i.dc6"), "--palette", pal}, 1, "quillet import: " + missing + ": not found"},
        {{"import", text, "-o", dir_.path("i.dc6"), "--palette", pal}, 2, "quillet import: " + text + ": not a known file"},
        {{"import", cutBmp, "-o", dir_.path("i.dc6"), "--palette", pal}, 2, "quillet import: " + cutBmp + ": "},
        {{"pack", noFolder, "-o", dir_.path("p.mpq")}, 2, "quillet pack: " + noFolder + ": "},
        {{"diff", noFolder}, 2, "quillet diff: " + noFolder + ": "},
        {{"add", text, sprite, "--as", "data\\y.dc6"}, 2, "quillet add: " + text + ": cannot open the archive"},
        {{"add", archive_, missing, "--as", "data\\y.png"}, 1, "quillet add: " + missing + ": not found"},
        {{"remove", text, "data\\x.txt"}, 2, "quillet remove: " + text + ": cannot open the archive"},
        {{"remove", archive_, none + ".txt"}, 1, "quillet remove: " + none + ".txt: not found in " + archive_},
        {{"compact", text}, 2, "quillet compact: " + text + ": cannot open the archive"},
        // A copy in its own format onto a path that cannot be created names
        // the target and the system's reason.
        {{"export", sprite, "-o", blocker + "/x.dc6", "--palette", pal}, 2,
         "quillet export: " + blocker + "/x.dc6: it cannot be created: " + std::strerror(ENOTDIR)},
    });
    EXPECT_FALSE(std::filesystem::exists(dir_.path("d.ppm")));
    // All three import cases name this output, so one check after the run covers them together.
    EXPECT_FALSE(std::filesystem::exists(dir_.path("i.dc6")));
}

}  // namespace
}  // namespace kq
