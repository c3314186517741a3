// quillet, run for real, on files of the wrong kind, damaged files, empty
// files, names typed with forward slashes, and extractions that cannot be
// done: each refused with a message that says why and the exit status 2, or
// done as asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/byte_reader.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_dc6.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RunProgram;

// A DC6 of one direction and two frames of 2 x 1 pixels; frame 1 claims
// `secondHeight` rows of its 4 coded bytes.
Bytes Dc6(std::uint32_t secondHeight = 1) { return test::TinyDc6(2, secondHeight); }

// One frame drawn as three rows of four characters; the tests need a well-formed DCC and do not
// look at its pixels.
Bytes Dcc() { return test::BuildDcc({{{{".55.", "5665", ".55."}, 0, 3, {}}}}); }

// No closing NUL is added, so the result can be compared directly with the bytes of an extracted
// file.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// GoogleTest makes a new fixture object for each test, so each has its own folder and the same
// file names can be used again.
class WrongInput : public ::testing::Test {
protected:
    // Returns the full path, so that a call can stand inside an argument list and the path can be
    // matched in the program's message.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_.path(name);
        test::WriteFile(path, bytes);
        return path;
    }
    test::TempDir dir_;
};

TEST_F(WrongInput, SpriteCommandsRefuseFilesOfAnotherKind) {
    const std::string dc6 = Write("sprite.dc6", Dc6()), dcc = Write("sprite.dcc", Dcc());
    const std::string readme = Write("README.md", Text("# Korvane Quillet\n\nA workbench for game data.\n"));
    // The right version, 6 with its low byte first, and then nothing: a file that ends inside the
    // header counts as no DC6 rather than as a damaged one.
    const std::string tiny = Write("tiny.dc6", Bytes{6, 0, 0, 0});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"dcc", "info", dc6}, dc6 + ": not a DCC file: it does not start with the DCC signature 0x74, version 6"},
        {{"dcc", "info", readme}, readme + ": not a DCC file: it does not start with the DCC signature 0x74, version 6"},
        {{"dc6", "info", dcc}, dcc + ": not a DC6 file: it does not start with a version 6 DC6 header"},
        {{"dc6", "info", readme}, readme + ": not a DC6 file: it does not start with a version 6 DC6 header"},
        {{"dc6", "info", tiny}, tiny + ": not a DC6 file: it does not start with a version 6 DC6 header"},
        {{"dcc", "render", dc6, "--palette", Write("pal.dat", Bytes(768, 1)), "-o", dir_.path("x.ppm")},
         dc6 + ": not a DCC file: it does not start with the DCC signature 0x74, version 6"},
    };
    for (const Case& c : cases) {
        const auto r = RunProgram(QUILLET_PROGRAM, c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // The whole of standard error is compared, so a second line would fail the test. args[0]
        // is the command, which the program puts in its prefix.
        EXPECT_EQ(r.err, "quillet " + c.args[0] + ": " + c.message + "\n");
    }
    // The right kind still works.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "info", dc6}).status, 0);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dcc", "info", dcc}).status, 0);
}

// Damage to the counts leaves standard output empty, while damage to a single frame costs only
// that frame's values.
TEST_F(WrongInput, DamagedSpritesShowNoHeaderValuesThatContradictTheDamage) {
    // Counts whose frame table cannot lie in the file: no header is shown.
    Bytes wholeFile = Dc6();
    // Bytes 16 to 19 are the direction count, low byte first. These two writes turn 1 into
    // 0x3F0000FF; at two 4-byte frame pointers a direction, the table would take over 8 GB, a size
    // that does not fit in 32 bits either.
    wholeFile[16] = 0xFF;
    wholeFile[19] = 0x3F;
    const auto whole = RunProgram(QUILLET_PROGRAM, {"dc6", "info", Write("whole.dc6", wholeFile)});
    EXPECT_EQ(whole.status, 2);
    EXPECT_EQ(whole.out, "");
    EXPECT_NE(whole.err.find("damaged"), std::string::npos) << whole.err;

    // One frame left out: the good frame's values, and for the bad one why.
    const auto frame = RunProgram(QUILLET_PROGRAM, {"dc6", "info", Write("frame.dc6", Dc6(50))});
    // A partial report still ends with status 2, so a script can tell it from a good file.
    EXPECT_EQ(frame.status, 2);
    EXPECT_NE(frame.out.find("nDirections:\t00000001\n"), std::string::npos) << frame.out;
    // Frames count from 0, so this is where the bad frame's part begins; the searches that start
    // here leave the good frame out.
    const std::size_t second = frame.out.find("Frame 1 ");
    ASSERT_NE(second, std::string::npos) << frame.out;
    EXPECT_NE(frame.out.find("Left out:\t", second), std::string::npos) << frame.out;
    // The claimed 50 rows must not be shown. As no height follows this point, the one found by the
    // next check belongs to frame 0.
    EXPECT_EQ(frame.out.find("height:", second), std::string::npos) << frame.out;
    EXPECT_NE(frame.out.find("height:\t1\n"), std::string::npos) << frame.out;
    EXPECT_NE(frame.err.find("damaged"), std::string::npos) << frame.err;

    // A DCC with the signature but more directions than there can be.
    Bytes dcc = Dcc();
    // The direction count is the single byte after the signature and the version. The same 75 is
    // looked for in the message, which ties the refusal to this byte.
    dcc[2] = 75;
    const auto damagedDcc = RunProgram(QUILLET_PROGRAM, {"dcc", "info", Write("many.dcc", dcc)});
    EXPECT_EQ(damagedDcc.status, 2);
    EXPECT_EQ(damagedDcc.out, "");
    EXPECT_NE(damagedDcc.err.find("75 directions"), std::string::npos) << damagedDcc.err;
}

TEST_F(WrongInput, PaletteTooShortForItsEntriesIsRefused) {
    const std::string sprite = Write("sprite.dc6", Dc6());
    const std::string out = dir_.path("frame.ppm");
    // One byte less than 256 entries of 3 bytes; the end of this test shows that exactly 768 are
    // enough.
    const std::string shortPalette = Write("short.dat", Bytes(767, 9));
    const auto tooShort = RunProgram(QUILLET_PROGRAM, {"dc6", "render", sprite, "--palette", shortPalette, "-o", out});
    EXPECT_EQ(tooShort.status, 2);
    EXPECT_NE(tooShort.err.find(shortPalette + ": too short for a palette"), std::string::npos) << tooShort.err;
    // Not a file at all: refused too, never drawn with an empty palette.
    const auto null = RunProgram(QUILLET_PROGRAM, {"dc6", "render", sprite, "--palette", "/dev/null", "-o", out});
    EXPECT_NE(null.status, 0);
    EXPECT_NE(null.err.find("/dev/null"), std::string::npos) << null.err;
    // Has to come before the run with the good palette, which writes to this same path.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "render", sprite, "--palette", Write("pal.dat", Bytes(768, 9)), "-o",
                                           out}).status,
              0);
}

// Adds one archive that mixes ordinary entries with names that an archive can hold but extraction
// cannot write as files.
class ArchiveInput : public WrongInput {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on an archive that
    // was not made.
    void SetUp() override {
        std::vector<test::StormEntry> entries = {
            {"data\\global\\excel\\levels.txt", Text("Name\tId\r\nTown\t1\r\n"), 0x200, 0x02},
            {"data\\global\\empty.txt", {}, 0, 0},
            {"data\\global\\sprite.dc6", Dc6(), 0x200, 0x08},
            {"data\\global\\sprite.dcc", Dcc(), 0x200, 0x02},
            {".", Text("dot"), 0, 0},
            {"sub\\", Text("folder"), 0, 0},
            {"data\\" + std::string(300, 'n') + ".txt", Text("long"), 0, 0},
            {"data\\x.txt", Text("x"), 0, 0},
        };
        // 450 folders of 10 characters each, backslash included, and "f.txt" make 4505 characters,
        // beyond Linux's limit of 4096 for a path. Each folder name has only 9, so it is the total
        // that is too long and not a single part.
        std::string deep;
        for (int i = 0; i < 450; ++i) deep += "folder" + std::to_string(100 + i) + "\\";
        deepName_ = deep + "f.txt";
        entries.push_back({deepName_, Text("deep"), 0, 0});
        archive_ = dir_.path("mod.mpq");
        ASSERT_TRUE(test::MakeStormArchive(archive_, entries));
    }
    std::string archive_;
    std::string deepName_;
};

TEST_F(ArchiveInput, NamesTakeForwardSlashesAndEmptyFilesCatToNothing) {
    const auto slashed = RunProgram(QUILLET_PROGRAM, {"cat", archive_, "data/global/excel/levels.txt"});
    EXPECT_EQ(slashed.status, 0) << slashed.err;
    // The CR LF line ends come through, so cat passes the bytes on unchanged.
    EXPECT_EQ(slashed.out, "Name\tId\r\nTown\t1\r\n");
    // Row 0 is the first row under the header, and "id" finds the column headed "Id", so case does
    // not matter.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"table", archive_, "data/global/excel/levels.txt", "--row", "0",
                                           "--column", "id"}).out,
              "1\n");
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "info", archive_, "data/global/sprite.dc6"}).status, 0);

    const auto empty = RunProgram(QUILLET_PROGRAM, {"cat", archive_, "data\\global\\empty.txt"});
    // An entry without bytes is a success with no message, not a missing file.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");

    test::TempDir out;
    const auto extract = RunProgram(QUILLET_PROGRAM, {"extract", archive_, "data/x.txt", "-C", out.path()});
    EXPECT_EQ(extract.status, 0) << extract.err;
    // The backslash in the stored name becomes a folder level below the one given with -C.
    EXPECT_EQ(test::ReadFileBytes(out.path("data/x.txt")), Text("x"));
}

TEST_F(ArchiveInput, TableRefusesAFileHoldingNulBytes) {
    const auto r = RunProgram(QUILLET_PROGRAM, {"table", archive_, "data\\global\\sprite.dcc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillet table: data\\global\\sprite.dcc: not a text table file: it holds NUL bytes\n");
}

TEST_F(ArchiveInput, FailedExtractionsSayWhyAndLeaveNoFolders) {
    struct Case {
        std::string name;
        std::string reason;
    };
    // The first two names leave nothing to call the file. The third has a part of 304 characters,
    // where common Linux file systems allow 255 bytes; the last is too long only as a whole path.
    const Case cases[] = {
        {".", "it does not end in a file name"},
        {"sub\\", "it does not end in a file name"},
        {"data\\" + std::string(300, 'n') + ".txt", "its name is too long for the file system"},
        {deepName_, "its name is too long for the file system"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the emptiness check below also catches a parent folder
        // left behind by that case alone.
        test::TempDir out;
        const auto r = RunProgram(QUILLET_PROGRAM, {"extract", archive_, c.name, "-C", out.path()});
        EXPECT_EQ(r.status, 2) << c.name;
        // On failure the name's length is printed, as the name itself can run to thousands of
        // characters.
        EXPECT_EQ(r.err, "quillet extract: " + c.name + ": not written: " + c.reason + "\n") << c.name.size();
        EXPECT_TRUE(std::filesystem::is_empty(out.path())) << c.name;
    }
    // A path just short enough to name, whose copy beside the target is not:
    // the failure comes after its folders were made, and they go again.
    {
        test::TempDir out;
        // What is left for the name if the full path is to have 4090 characters, the 1 being the
        // slash after the folder.
        const std::size_t room = 4090 - (out.path().size() + 1);
        std::string name;
        while (name.size() + 101 < room - 60) name += std::string(100, 'd') + "\\";
        // Fills the name up to exactly `room`. If the folder's path has 20 characters, room is
        // 4069; the loop stops after 39 folders at 3939, leaving 130. The loop's bounds keep this
        // last part between 61 and 161 characters, so it is never too long by itself.
        name += std::string(room - name.size(), 'f');
        ASSERT_TRUE(test::MakeStormArchive(dir_.path("edge.mpq"), {{name, Text("edge"), 0, 0}}));
        const auto r = RunProgram(QUILLET_PROGRAM, {"extract", dir_.path("edge.mpq"), name, "-C", out.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "quillet extract: " + name + ": not written: its name is too long for the file system\n");
        EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    }
    // A file where a folder has to be.
    test::TempDir out;
    // The same entry extracts into an empty folder in an earlier test, so only this file can be
    // the cause of the refusal.
    test::WriteFile(out.path("data"), Text("in the way"));
    const auto r = RunProgram(QUILLET_PROGRAM, {"extract", archive_, "data\\x.txt", "-C", out.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillet extract: data\\x.txt: not written: a folder for it cannot be created\n");
}

}  // namespace
}  // namespace kq
