// The format table both programs look files up in: a file of each kind
// (pictures, sprites, levels and documents), files of one kind under another
// kind's ending and a file of no kind, each
// accepted or refused by the table (what the desktop's navigation asks) and
// by quillet run for real, alike.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/keyed_strings.h"
#include "tests/support/cof_builder.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/level_builder.h"
#include "tests/support/picture_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_dc6.h"
#include "viewers/file_formats.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RunProgram;

// One direction, one frame of 2 x 1 pixels.
Bytes Dc6() { return test::TinyDc6(1); }

Bytes Dcc() { return test::BuildDcc({{{{".55.", "5665", ".55."}, 0, 3, {}}}}); }

Bytes Pl2() {
    Bytes b(1024 + 256 * 4);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
}

Bytes Text() {
    const std::string text = "# Korvane Quillet\n\nA workbench for game data.\n";
    return Bytes(text.begin(), text.end());
}

Bytes Table() {
    const std::string text = "Name\tId\r\nAct One\t1\r\nAct Two\t2\r\n";
    return Bytes(text.begin(), text.end());
}

Bytes TextWithNul() {
    Bytes b = Text();
    b.insert(b.begin() + 3, 0);
    return b;
}

Bytes StringTable() {
    const std::vector<KeyedString> strings = {{"Hello", "Hail"}, {"Bye", "Farewell"}};
    auto table = BuildStringTable("strings.tbl", strings);
    EXPECT_TRUE(table.has_value());
    return table ? *table : Bytes{};
}

// An act's colours: 256 of blue, green, red.
Bytes Colours() {
    Bytes b(768);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i / 3);
    return b;
}

// 8-bit mono PCM at 8000 Hz, four samples.
Bytes Sound() {
    Bytes b;
    auto id = [&](const char* four) { b.insert(b.end(), four, four + 4); };
    auto put16 = [&](std::uint16_t v) { b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); };
    id("RIFF");
    test::PutLe32(b, 4 + 8 + 16 + 8 + 4);
    id("WAVE");
    id("fmt ");
    test::PutLe32(b, 16);
    put16(1);
    put16(1);
    test::PutLe32(b, 8000);
    test::PutLe32(b, 8000);
    put16(1);
    put16(8);
    id("data");
    test::PutLe32(b, 4);
    b.insert(b.end(), {0x80, 0xFF, 0x80, 0x00});
    return b;
}

Bytes Tiles() {
    test::BlockPicture dot(1, std::vector<std::uint8_t>(32, 0));
    dot[0][0] = 3;
    const test::LevelBytes dt1 = test::BuildDt1({test::BuiltTile{.blocks = {test::RunLengthBlock(0, 0, dot)}}});
    return Bytes(dt1.begin(), dt1.end());
}

Bytes Map() {
    test::BuiltDs1 level;
    level.floors = {{test::Ds1Cell(1, 0, 1)}};
    const test::LevelBytes ds1 = test::BuildDs1(level);
    return Bytes(ds1.begin(), ds1.end());
}

struct Sample {
    std::string name;
    Bytes bytes;
    // The format named in the refusal; none when the file is accepted.
    std::optional<std::string> refusedAs;
};

// Whether quillet's command of the name's format (export for a name of no
// format) refuses the file as not of a format, and which. A format without
// a command (pal.dat, .ini) has nothing of quillet's to refuse it.
std::optional<std::string> QuilletRefusal(const FileFormat* format, const std::string& path,
                                          const std::string& palette, const std::string& out) {
    if (format && !format->command) return std::nullopt;
    std::vector<std::string> args = {"export", path, "--palette", palette, "-o", out};
    if (format) {
        args = {format->command};
        if (*format->action) args.push_back(format->action);
        args.push_back(path);
    }
    const test::ProgramResult r = RunProgram(QUILLET_PROGRAM, args);
    if (!format) {
        if (r.err.find(path + ": not a known file") == std::string::npos) return std::nullopt;
        EXPECT_NE(r.status, 0) << r.err;
        return "";
    }
    // "NAME: not a DCC file", "NAME: not a text table file: it holds NUL bytes".
    const std::string refusal = path + ": not a " + std::string(format->name) + " file";
    if (r.err.find(refusal) == std::string::npos) {
        EXPECT_EQ(r.err.find(": not a"), std::string::npos) << r.err;
        return std::nullopt;
    }
    EXPECT_EQ(r.status, 2) << r.err;
    return format->name;
}

TEST(FileFormats, DesktopAndQuilletAcceptAndRefuseTheSameFiles) {
    const std::vector<Sample> samples = {
        {"sprite.dcc", Dcc(), std::nullopt},
        {"ZZNUHTH.cof", test::BuildCof({}), std::nullopt},
        {"sprite.dc6", Dc6(), std::nullopt},
        {"map.ds1", Map(), std::nullopt},
        {"tiles.dt1", Tiles(), std::nullopt},
        {"pal.pl2", Pl2(), std::nullopt},
        {"picture.pcx", test::BuildPcx({.rows = test::PatternRows(4, 3), .palette = test::RampRgb()}), std::nullopt},
        {"picture.bmp", test::BuildBmp({.width = 2, .height = 1, .pixels = {{1, 2}}, .colorTable = Bytes(1024, 9)}),
         std::nullopt},
        // One kind under another's ending, and a text, are refused as that kind.
        {"dc6inside.dcc", Dc6(), "DCC"},
        {"readme.dcc", Text(), "DCC"},
        {"dccinside.dc6", Dcc(), "DC6"},
        {"readme.dc6", Text(), "DC6"},
        {"short.dc6", Bytes{6, 0, 0, 0}, "DC6"},
        // The documents: a table and a text under .txt, settings, a string
        // table, an act's colours and a sound; bytes of another kind under
        // .txt.
        {"levels.txt", Table(), std::nullopt},
        {"readme.txt", Text(), std::nullopt},
        {"run.ini", Text(), std::nullopt},
        {"strings.tbl", StringTable(), std::nullopt},
        {"pal.dat", Colours(), std::nullopt},
        {"sound.wav", Sound(), std::nullopt},
        {"binary.txt", TextWithNul(), "text table"},
        {"sprite.txt", Dc6(), "text table"},
        // A name of no format.
        {"readme.xyz", Text(), ""},
    };
    test::TempDir dir;
    const std::string palette = dir.path("export-colours.dat");
    test::WriteFile(palette, Bytes(768, 5));
    std::set<FileKind> accepted;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        const std::string path = dir.path(s.name);
        test::WriteFile(path, s.bytes);

        const Result<const FileFormat*> desktop = AcceptFile(s.name, s.bytes);
        std::optional<std::string> desktopRefusal;
        if (!desktop) {
            EXPECT_EQ(desktop.error().kind, FaultKind::NotThisKind);
            desktopRefusal = desktop.error().format;
        } else {
            accepted.insert((*desktop)->kind);
        }
        EXPECT_EQ(desktopRefusal, s.refusedAs);
        EXPECT_EQ(QuilletRefusal(FormatOfName(s.name), path, palette, dir.path("out.gif")), s.refusedAs);
    }
    // Every kind the table knows had its file.
    std::set<FileKind> kinds;
    for (const FileFormat& f : FileFormats()) kinds.insert(f.kind);
    EXPECT_EQ(accepted, kinds);
}

}  // namespace
}  // namespace kq
