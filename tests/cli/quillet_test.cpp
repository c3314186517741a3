// The quillet program, run for real: its listing and extraction agree with
// StormLib's on the demo archives and on archives made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/mpq_builder.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;

const char* const DemoArchives[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};

// Only text closed by a newline counts as a line: "a\nb" gives just "a". A program that left off
// its last newline would thus seem to miss a name.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// The order of names may differ between the two programs, but a multiset keeps repeats, so a name
// printed twice still fails the comparison.
std::multiset<std::string> Sorted(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

using test::Demo;

std::string DemoArchive(const char* name) { return Demo().path("game/") + name; }

TEST(QuilletDemo, ListPrintsExactlyTheNamesStormLibReports) {
    for (const char* archive : DemoArchives) {
        auto r = RunProgram(QUILLET_PROGRAM, {"list", DemoArchive(archive)});
        EXPECT_EQ(r.status, 0) << archive << r.err;
        EXPECT_EQ(Sorted(Lines(r.out)), Sorted(test::StormListFiles(DemoArchive(archive)))) << archive;
        EXPECT_EQ(r.err, "");
    }
}

TEST(QuilletDemo, ExtractWritesWhatStormLibExtractsForEveryDemoFile) {
    for (const char* archive : DemoArchives) {
        // New folders for each archive, so that a file extracted from an earlier one cannot stand
        // in for one that is missing now.
        test::TempDir ours, theirs;
        std::vector<std::string> names = test::StormListFiles(DemoArchive(archive));
        ASSERT_FALSE(names.empty());
        // All names go into a single command, which also shows that one run can write many files.
        std::vector<std::string> args = {"extract", DemoArchive(archive)};
        args.insert(args.end(), names.begin(), names.end());
        args.insert(args.end(), {"-C", ours.path()});
        auto r = RunProgram(QUILLET_PROGRAM, args);
        EXPECT_EQ(r.status, 0) << archive << r.err;
        for (const auto& name : names) {
            std::string relative = name;
            // Extraction turns the backslashes of a name into folders below the one given with -C.
            std::replace(relative.begin(), relative.end(), '\\', '/');
            // Each file from StormLib lands in the same x, so it has to be compared before the
            // next one replaces it.
            ASSERT_TRUE(test::StormExtractFile(DemoArchive(archive), name, theirs.path("x")));
            EXPECT_EQ(test::ReadFileBytes(ours.path(relative)), test::ReadFileBytes(theirs.path("x")))
                << archive << ": " << name;
        }
    }
}

TEST(Quillet, ExtractMatchesStormLibForSectorsStoredRaw) {
    test::TempDir dir;
    // Noise does not shrink, so every sector of these compressed files is
    // stored raw; the last sector too.
    std::vector<test::StormEntry> entries;
    std::uint32_t seed = 99;
    // With sectors of 4096 bytes these are one full sector, one and a single byte, three and 57
    // bytes, and sixteen full ones.
    for (std::size_t size : {4096u, 4097u, 12345u, 65536u}) {
        test::StormEntry e;
        e.name = "data\\noise\\n" + std::to_string(size) + ".bin";
        e.bytes.resize(size);
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // period. The seed carries on from file to file, so the files differ, and its unsigned
        // overflow simply wraps.
        for (auto& b : e.bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
        e.flags = 0x200;  // MPQ_FILE_COMPRESS
        e.compression = 0x08;
        entries.push_back(e);
    }
    const std::string archive = dir.path("noise.mpq");
    ASSERT_TRUE(test::MakeStormArchive(archive, entries));
    for (const auto& e : entries) {
        auto r = RunProgram(QUILLET_PROGRAM, {"cat", archive, e.name});
        EXPECT_EQ(r.status, 0) << r.err;
        // Built from iterators, so the comparison runs over the full length and does not stop at a
        // zero byte.
        EXPECT_EQ(r.out, std::string(e.bytes.begin(), e.bytes.end())) << e.name;
    }
}

TEST(Quillet, ExitStatusTellsWhatWentWrong) {
    test::TempDir dir;
    const std::string archive = dir.path("a.mpq");
    test::StormEntry entry{"data\\x.txt", {'x'}, 0, 0};
    test::StormEntry unsafe{"..\\escape.txt", {'e'}, 0, 0};
    ASSERT_TRUE(test::MakeStormArchive(archive, {entry, unsafe}));
    test::MpqBuilder damaged;
    // Two sectors, 4096 and 904 bytes, make up the 5000.
    std::uint32_t block = damaged.AddSectored("bad.bin", 5000, {test::Bytes(4096, 1), test::Bytes(904, 2)}, 0x200);
    // A sectored file begins with a table of 32-bit offsets. The one at byte 4 is where the first
    // sector ends, and 0xFFFF puts that far beyond the file's own data.
    test::PutLe32(damaged.Block(block).data, 4, 0xFFFF);
    test::WriteFile(dir.path("damaged.mpq"), damaged.Build());
    test::WriteFile(dir.path("not.mpq"), "not an archive at all, just text");

    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::string out = dir.path("out");
    // Status 1 stands for a name that is not held, 2 for an archive that cannot be read, a damaged
    // file, a name leading out of the folder, or wrong usage. Asking for help is a success.
    for (const Case& c : {
             Case{{"cat", archive, "data\\x.txt"}, 0},
             Case{{"cat", archive, "data\\missing.txt"}, 1},
             Case{{"extract", archive, "data\\x.txt", "data\\missing.txt", "-C", out}, 1},
             Case{{"cat", dir.path("not.mpq"), "data\\x.txt"}, 2},
             Case{{"list", dir.path("nowhere.mpq")}, 2},
             Case{{"cat", dir.path("damaged.mpq"), "bad.bin"}, 2},
             Case{{"extract", archive, "..\\escape.txt", "-C", out}, 2},
             Case{{"extract", archive}, 2},
             Case{{"frobnicate"}, 2},
             Case{{"--help"}, 0},
             Case{{"extract", "--help"}, 0},
         }) {
        auto r = RunProgram(QUILLET_PROGRAM, c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err, "") << joined;
        }
    }
    // This comes from the extract that ended with status 1: one missing name does not keep the
    // others from being written.
    EXPECT_EQ(test::ReadFileText(out + "/data/x.txt"), "x");
    // From inside out, ..\escape.txt would have landed here, next to it.
    EXPECT_FALSE(std::filesystem::exists(dir.path("escape.txt")));
    auto damagedRun = RunProgram(QUILLET_PROGRAM, {"cat", dir.path("damaged.mpq"), "bad.bin"});
    // One line under the command's name, naming the file and its archive.
    EXPECT_EQ(damagedRun.err, "quillet cat: bad.bin: damaged file: its copy in " + dir.path("damaged.mpq") +
                                  " appears to be corrupt\n");
}

TEST(Quillet, ListCanUseAnExternalListAndShowNamesNotHeld) {
    test::TempDir dir;
    const std::string archive = dir.path("a.mpq");
    // The final false leaves out the list file, so the archive itself cannot tell its names; the
    // last command below depends on that.
    ASSERT_TRUE(test::MakeStormArchive(archive, {{"data\\a.txt", {'a'}, 0, 0}, {"data\\b.txt", {'b'}, 0, 0}}, false));
    // The three names end in a bare newline, in \r\n and in nothing, and one has leading blanks,
    // which must not become part of it.
    test::WriteFile(dir.path("names.txt"), "data\\b.txt\n  data\\missing.txt\r\ndata\\a.txt");
    auto held = RunProgram(QUILLET_PROGRAM, {"list", archive, "--listfile", dir.path("names.txt")});
    EXPECT_EQ(held.status, 0) << held.err;
    // The names come in the order of the external list, and the one the archive lacks is left out.
    EXPECT_EQ(held.out, "data\\b.txt\ndata\\a.txt\n");
    auto all = RunProgram(QUILLET_PROGRAM, {"list", "--all", archive, "--listfile", dir.path("names.txt")});
    EXPECT_EQ(all.out, "data\\b.txt\ndata\\missing.txt\ndata\\a.txt\n");
    // With no list inside and none given there is nothing to print, and that counts as not found.
    auto none = RunProgram(QUILLET_PROGRAM, {"list", archive});
    EXPECT_EQ(none.status, 1);
}

}  // namespace
}  // namespace kq

namespace kq {
namespace {

TEST(Quillet, TablePrintsColumnsRowsAndCells) {
    test::TempDir dir;
    const std::string archive = dir.path("t.mpq");
    // The Expansion row has no other cell filled and is skipped. A lone \r ends the Harbour row,
    // so the rows are Town 0, Harbour 1 and Short 2.
    std::string text = "Name\tId\tFile 1\r\nTown\t1\ta.dt1\r\nExpansion\t\t\r\nHarbour\t4\rShort\r\n";
    ASSERT_TRUE(test::MakeStormArchive(archive, {{"data\\t.txt", {text.begin(), text.end()}, 0x100, 0}}));
    auto whole = RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out,
              "Name     Id  File 1\n"
              "Town     1   a.dt1\n"
              "Harbour  4\n"
              "Short\n");
    // Row 1 is Harbour because the skipped row takes no number. The column is found whatever its
    // case: ID matches Id.
    auto cell = RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt", "--row", "1", "--column", "ID"});
    EXPECT_EQ(cell.out, "4\n");
    auto row = RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt", "--row", "0"});
    EXPECT_EQ(row.out, "Name\tTown\nId\t1\nFile 1\ta.dt1\n");
    auto column = RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt", "--column", "file 1"});
    // One line for each of the three rows, empty where the row has no such cell, so that line
    // numbers still match row numbers.
    EXPECT_EQ(column.out, "a.dt1\n\n\n");
    // Row 3 is one past the last. A row or column that does not exist counts as bad usage, unlike
    // a table the archive lacks.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt", "--row", "3"}).status, 2);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\t.txt", "--column", "nope"}).status, 2);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"table", archive, "data\\none.txt"}).status, 1);
}

}  // namespace
}  // namespace kq

namespace kq {
namespace {

TEST(QuilletDemo, Dc6InfoAndRenderOnTheDemoSprite) {
    const std::string sprite = "data\\global\\chars\\demo\\demoorb.dc6";
    auto info = RunProgram(QUILLET_PROGRAM, {"dc6", "info", DemoArchive("d2char.mpq"), sprite});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("nDirections:\t00000008"), std::string::npos) << info.out.substr(0, 200);

    test::TempDir dir;
    // --palette takes a file on disk, so the palette has to be extracted before the render.
    ASSERT_EQ(RunProgram(QUILLET_PROGRAM, {"extract", DemoArchive("d2data.mpq"), "data\\global\\palette\\ACT1\\pal.dat",
                                           "-C", dir.path()})
                  .status,
              0);
    const std::string palette = dir.path("data/global/palette/ACT1/pal.dat");
    const std::string out = dir.path("frame.ppm");
    auto render = RunProgram(QUILLET_PROGRAM, {"dc6", "render", DemoArchive("d2char.mpq"), sprite, "--direction", "2",
                                               "--frame", "3", "--palette", palette, "-o", out});
    EXPECT_EQ(render.status, 0) << render.err;
    // The frame header says 48 x 48: a P6 header and three bytes a pixel.
    std::string ppm = test::ReadFileText(out);
    const std::string header = "P6\n48 48\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    EXPECT_EQ(ppm.size(), header.size() + 48 * 48 * 3);
    // Every pixel, decoded here from the frame's codes: rows bottom first,
    // 0x80 ends a row, 0x81..0xFF skip that many - 0x80 transparent pixels,
    // 1..0x7F copy that many indices; transparent takes index 0's colour.
    auto dc6 = test::StormReadFile(DemoArchive("d2char.mpq"), sprite);
    ASSERT_TRUE(dc6);
    const std::vector<std::uint8_t>& bytes = *dc6;
    // The top byte is made unsigned before its shift, since a value of 0x80 or more moved up by 24
    // bits does not fit a signed int.
    auto le32 = [&](std::size_t at) {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t{bytes[at + 3]} << 24);
    };
    // Frame offsets follow the 24-byte file header, one direction after another with eight frames
    // each. Direction 2, frame 3 is entry 19, so its offset is read at byte 100.
    const std::uint32_t frameHeader = le32(24 + 4 * (2 * 8 + 3));
    ASSERT_EQ(le32(frameHeader + 4), 48u);
    // Starting from 0 gives skipped pixels the transparent index without writing them.
    std::vector<int> indices(48 * 48, 0);
    std::size_t at = frameHeader + 32;
    // Each turn handles one code. The ++at in the loop head steps from the code, or from the last
    // index copied after it, to the next code.
    for (int row = 47, x = 0; row >= 0 && at < bytes.size(); ++at) {
        std::uint8_t code = bytes[at];
        // Has to be tested before the skip below: 0x80 also has its top bit set and would pass as
        // a skip of 0, and the row would never end.
        if (code == 0x80) {
            --row;
            x = 0;
        } else if (code & 0x80) {
            x += code & 0x7F;
        } else {
            // A code of 3 takes the three bytes after it as indices and leaves at on the third.
            for (int k = 0; k < code; ++k) indices[row * 48 + x++] = bytes[++at];
        }
    }
    std::vector<std::uint8_t> pal = test::ReadFileBytes(palette);
    for (int i = 0; i < 48 * 48; ++i) {
        const int p = indices[i];
        // pal.dat stores blue first, so the bytes are taken backwards: index 5 reads bytes 17, 16
        // and 15.
        const char expected[3] = {static_cast<char>(pal[p * 3 + 2]), static_cast<char>(pal[p * 3 + 1]),
                                  static_cast<char>(pal[p * 3])};
        ASSERT_EQ(ppm.substr(header.size() + i * 3, 3), std::string(expected, 3)) << "pixel " << i % 48 << ","
                                                                                 << i / 48;
    }

    // The sprite has eight directions, so 9 is out of range and refused as bad input.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "render", DemoArchive("d2char.mpq"), sprite, "--direction", "9",
                                           "--palette", palette, "-o", out})
                  .status,
              2);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "info", DemoArchive("d2char.mpq"), "data\\none.dc6"}).status, 1);
}

}  // namespace
}  // namespace kq
