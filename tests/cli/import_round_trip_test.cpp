// quillet import, run for real: every sprite of the demo and sprites built
// here exported by quillet export as a sheet with its JSON, as numbered PNG,
// BMP and PCX frames and as GIFs, then imported back, give the frames they
// came from; DC6 files our writer made come back byte for byte. Frames are
// read with a DC6 row decoder written here; DCC files go through the
// project's DCC decoder first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sprites/dc6_writer.h"
#include "sprites/dcc_file.h"
#include "sprites/direction_order.h"
#include "tests/cli/demo_folder.h"
#include "tests/cli/test_palette.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

struct Frame {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<std::uint8_t> pixels;  // top row first, 0 transparent

    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << f.width << "x" << f.height << " at " << f.left << "," << f.top;
}

// Directions in file order, frames in each.
using Frames = std::vector<std::vector<Frame>>;

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A DC6 file's frames, its rows decoded here.
Frames Dc6Frames(std::span<const std::uint8_t> b) {
    Frames out;
    if (b.size() < 24) return out;
    const int directions = static_cast<int>(Le32(b, 16)), per = static_cast<int>(Le32(b, 20));
    for (int d = 0; d < directions; ++d) {
        out.emplace_back();
        for (int f = 0; f < per; ++f) {
            const std::size_t at = Le32(b, 24 + 4 * static_cast<std::size_t>(d * per + f));
            Frame frame;
            frame.width = static_cast<int>(Le32(b, at + 4));
            frame.height = static_cast<int>(Le32(b, at + 8));
            frame.left = static_cast<int>(Le32(b, at + 12));
            frame.top = static_cast<int>(Le32(b, at + 16));
            frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
            std::size_t p = at + 32;
            for (int row = frame.height - 1; row >= 0 && p < b.size();) {
                int x = 0;
                for (;;) {
                    const std::uint8_t c = b[p++];
                    if (c == 0x80) break;
                    if (c & 0x80) {
                        x += c & 0x7F;
                    } else {
                        for (int i = 0; i < c; ++i, ++x) frame.pixels[static_cast<std::size_t>(row) * frame.width + x] = b[p++];
                    }
                }
                --row;
            }
            out.back().push_back(std::move(frame));
        }
    }
    return out;
}

Frames DccFrames(std::span<const std::uint8_t> bytes) {
    DccFile dcc("import-test", bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    Frames out;
    for (int d = 0; d < dcc.GetDirectionCount(); ++d) {
        dcc.DecodeDirection(d, 1, 1);
        const Dc6File* dc6 = dcc.GetFileDirectionDc6(d);
        EXPECT_TRUE(dc6 && dcc.DirectionDamage(d).empty()) << dcc.DirectionDamage(d);
        if (!dc6) return {};
        Frames one = Dc6Frames(dc6->Data());
        out.push_back(one.empty() ? std::vector<Frame>{} : one[0]);
    }
    return out;
}

bool IsDcc(const std::string& name) { return name.size() > 4 && (name.ends_with(".dcc") || name.ends_with(".DCC")); }

Frames FramesOf(const std::string& name, std::span<const std::uint8_t> bytes) {
    return IsDcc(name) ? DccFrames(bytes) : Dc6Frames(bytes);
}

// The frame without its transparent margins.
Frame Trimmed(Frame f, bool dcc) {
    int left = f.width, right = -1, top = f.height, bottom = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.pixels[static_cast<std::size_t>(y) * f.width + x]) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    Frame t;
    t.width = right - left + 1;
    t.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) t.pixels.push_back(f.pixels[static_cast<std::size_t>(y) * f.width + x]);
    t.left = f.left + left;
    // DC6 Top is the row below the bottom row, DCC yoffset the bottom row.
    t.top = f.top - (f.height - 1 - bottom);
    (void)dcc;
    return t;
}

const std::string& Quillet() {
    static const std::string q = QUILLET_PROGRAM;
    return q;
}

const std::string& PalDat() { return test::TestPalDat(); }

void Run(const std::vector<std::string>& args) {
    const auto r = RunProgram(Quillet(), args);
    ASSERT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
}

// The anchor the sheet's JSON names, and its cell's width and height.
std::array<int, 4> AnchorOf(const std::string& json) {
    const auto j = nlohmann::json::parse(test::ReadFileText(json));
    return {j["anchor"]["x"].get<int>(), j["anchor"]["y"].get<int>(), j["cell"]["width"].get<int>(),
            j["cell"]["height"].get<int>()};
}

// Exports the sprite every way and imports each back; compares with `want`.
void CheckRoundTrips(const std::string& file, const Frames& want, bool sameBytes, const test::TempDir& dir,
                     bool sharedBoxes, bool lastDirectionToo = true, bool numberedForms = true) {
    const bool dcc = IsDcc(file);
    const std::string kind = dcc ? ".dcc" : ".dc6";
    const std::vector<std::string> colours{"--palette", PalDat()};
    auto cmd = [&](std::vector<std::string> args) {
        args.insert(args.end(), colours.begin(), colours.end());
        Run(args);
    };
    auto read = [&](const std::string& path) { return test::ReadFileBytes(path); };

    // The sheet of every direction.
    cmd({"export", file, "-o", dir.path("all.png"), "--sheet", "--direction", "all"});
    // One direction makes a sheet of its own number.
    cmd({"import", dir.path(want.size() == 1 ? "all_sheet/00.json" : "all_sheet/all.json"), "-o", dir.path("sheet" + kind)});
    const std::vector<std::uint8_t> sheet = read(dir.path("sheet" + kind));
    EXPECT_EQ(FramesOf(file, sheet), want) << file << " through a sheet";
    if (sameBytes) {
        EXPECT_EQ(sheet, read(file)) << file << " through a sheet";
    }

    // Numbered frames and GIFs, one direction with its own origin, or with
    // boxes shared by every direction all at once.
    const int directions = static_cast<int>(want.size());
    bool interfacePicture = !dcc;
    for (const auto& direction : want)
        for (const Frame& f : direction) interfacePicture = interfacePicture && f.left == 0 && f.top == 0;
    const DirectionOrderTable* table = DirectionOrderFor(directions);
    std::vector<int> shown;
    if (numberedForms) shown.push_back(0);
    if (directions > 1 && lastDirectionToo && numberedForms) shown.push_back(directions - 1);
    for (int d : shown) {
        const std::string n = std::to_string(d);
        const int number = dcc ? d * 32 / directions : d;
        const std::string sub = (number < 10 ? "0" : "") + std::to_string(number);
        cmd({"export", file, "-o", dir.path("one" + n + ".png"), "--sheet", "--direction", n});
        const auto anchor = AnchorOf(dir.path("one" + n + "_sheet/" + sub + ".json"));
        const std::string origin = std::to_string(anchor[0]) + "," + std::to_string(anchor[1]);
        const std::vector<Frame>& frames = want[static_cast<std::size_t>(FileDirection(table, directions, d))];
        for (const std::string form : {"png", "pcx", "bmp", "gif"}) {
            const std::string stem = dir.path(form + n);
            cmd({"export", file, "-o", stem + "." + form, "--direction", n});
            const std::string source = form == "gif" ? stem + "_gif/" + sub + ".gif" : stem + "_" + form + "/" + sub;
            // Interface pictures (every offset 0) are drawn from the origin
            // down; they come back without an origin, Left = Top = 0.
            if (interfacePicture) cmd({"import", source, "-o", stem + kind});
            else cmd({"import", source, "-o", stem + kind, "--origin", origin});
            const Frames got = FramesOf(file, read(stem + kind));
            ASSERT_EQ(got.size(), 1u) << file << " as " << form;
            ASSERT_EQ(got[0].size(), frames.size()) << file << " as " << form;
            for (std::size_t f = 0; f < frames.size(); ++f) {
                // A BMP holds the whole picture: its frames come back cut to their ink.
                // A frame filling the whole picture has no box of its own in
                // the file: it comes back cut to its ink, as a BMP's do.
                const bool wholePicture =
                    form != "png" && frames[f].width == anchor[2] && frames[f].height == anchor[3];
                if (form == "bmp" || wholePicture) {
                    Frame gotTrimmed = Trimmed(got[0][f], dcc), wantTrimmed = Trimmed(frames[f], dcc);
                    if (interfacePicture) {
                        wantTrimmed.left = wantTrimmed.top = 0;
                        gotTrimmed.left = gotTrimmed.top = 0;
                    }
                    EXPECT_EQ(gotTrimmed, wantTrimmed) << file << " as " << form << " cut to its ink, frame " << f;
                } else {
                    EXPECT_EQ(got[0][f], frames[f]) << file << " as " << form << ", direction " << d << ", frame " << f;
                }
            }
        }
    }
    if (!sharedBoxes || directions == 1) return;
    // One origin fits every direction: the folders of all directions at once.
    cmd({"export", file, "-o", dir.path("every.png"), "--sheet", "--direction", "0"});
    const std::string sub = "00";
    const auto anchor = AnchorOf(dir.path("every_sheet/00.json"));
    const std::string origin = std::to_string(anchor[0]) + "," + std::to_string(anchor[1]);
    cmd({"export", file, "-o", dir.path("every.png"), "--direction", "all"});
    cmd({"import", dir.path("every_png"), "-o", dir.path("every" + kind), "--origin", origin});
    EXPECT_EQ(FramesOf(file, read(dir.path("every" + kind))), want) << file << " from numbered direction folders";
    if (sameBytes) {
        EXPECT_EQ(read(dir.path("every" + kind)), read(file));
    }
    cmd({"export", file, "-o", dir.path("every.gif"), "--direction", "all"});
    std::vector<std::string> gifs{"import"};
    for (int d = 0; d < directions; ++d) {
        const int number = dcc ? d * 32 / directions : d;
        gifs.push_back(dir.path("every_gif/") + (number < 10 ? "0" : "") + std::to_string(number) + ".gif");
    }
    gifs.insert(gifs.end(), {"-o", dir.path("gifs" + kind), "--origin", origin});
    cmd(gifs);
    EXPECT_EQ(FramesOf(file, read(dir.path("gifs" + kind))), want) << file << " from a GIF per direction";
}

// The demo's sprites, split over shards so that they run side by side.
class DemoRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DemoRoundTrip, EverySpriteComesBackFromEveryForm) {
    const int shards = 3;
    int seen = 0;
    for (const char* archive : {"d2char.mpq", "d2data.mpq", "d2exp.mpq", "patch_d2.mpq"}) {
        const std::string path = Demo().path(std::string("game/") + archive);
        for (const std::string& name : test::StormListFiles(path)) {
            std::string lower = name;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!lower.ends_with(".dc6") && !lower.ends_with(".dcc")) continue;
            if (seen++ % shards != GetParam()) continue;
            const auto bytes = test::StormReadFile(path, name);
            ASSERT_TRUE(bytes) << name;
            const test::TempDir dir;
            const std::string file = dir.path(lower.ends_with(".dcc") ? "sprite.dcc" : "sprite.dc6");
            test::WriteFile(file, *bytes);
            const Frames want = FramesOf(file, *bytes);
            SCOPED_TRACE(name);
            // Our writer made it when it builds the same bytes from the frames.
            bool ours = false;
            if (!IsDcc(file)) {
                std::vector<Dc6FrameImage> images;
                for (const auto& direction : want)
                    for (const Frame& f : direction)
                        images.push_back({Dc6Pixels{f.pixels, f.width, f.height}, f.left, f.top});
                const auto rebuilt = BuildDc6File(static_cast<int>(want.size()),
                                                  want.empty() ? 0 : static_cast<int>(want[0].size()), images);
                ours = std::equal(rebuilt.begin(), rebuilt.end(), bytes->begin(), bytes->end());
            }
            // The numbered forms of the first direction, for sprites of up to
            // 32 frames (a font's 256 glyphs take long): the demo has many.
            CheckRoundTrips(file, want, ours, dir, false, false, want.empty() || want[0].size() <= 32);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(seen, 10);
}

INSTANTIATE_TEST_SUITE_P(Shards, DemoRoundTrip, ::testing::Range(0, 3));

// A sprite built here: every direction's frames share sizes and offsets (so
// one origin fits all directions), with pixels that differ, odd sizes, and
// an empty frame.
Frames BuiltFrames(int directions, int frames, bool dcc) {
    Frames out;
    for (int d = 0; d < directions; ++d) {
        out.emplace_back();
        for (int f = 0; f < frames; ++f) {
            Frame frame;
            const bool empty = f == 1 && frames > 2;
            frame.width = empty ? 0 : 3 + 2 * f + (f % 2);
            frame.height = empty ? 0 : 5 + 3 * f;
            frame.left = -frame.width / 2 - f;
            frame.top = dcc ? f - 1 : f + 2;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    // Every edge holds ink; at most four colours in any 4 x 4 cell.
                    const bool edge = x == 0 || y == 0 || x == frame.width - 1 || y == frame.height - 1;
                    const bool hole = !edge && (x + y + d) % 5 == 0;
                    // A DCC cell lies on the direction's grid, not the frame's:
                    // two colours a frame keep every cell within four.
                    const int rich = 1 + ((d * 7 + f * 3 + (x / 4) + (y / 4)) % 40) * 5 + (x + y) % 2;
                    const int plain = (x + y) % 2 ? 1 + (d * 7 + f * 3) % 60 : 1 + (d * 11 + f * 5 + 17) % 60;
                    frame.pixels.push_back(hole ? 0 : static_cast<std::uint8_t>(dcc ? plain : rich));
                }
            out.back().push_back(std::move(frame));
        }
    }
    return out;
}

struct BuiltCase {
    int directions;
    int frames;
};

class BuiltRoundTrip : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltRoundTrip, Dc6MadeByOurWriterComesBackByteForByte) {
    const auto [directions, frames] = GetParam();
    const Frames want = BuiltFrames(directions, frames, false);
    std::vector<Dc6FrameImage> images;
    for (const auto& direction : want)
        for (const Frame& f : direction) images.push_back({Dc6Pixels{f.pixels, f.width, f.height}, f.left, f.top});
    const auto bytes = BuildDc6File(directions, frames, images);
    ASSERT_FALSE(bytes.empty());
    const test::TempDir dir;
    test::WriteFile(dir.path("built.dc6"), std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    ASSERT_EQ(Dc6Frames(test::ReadFileBytes(dir.path("built.dc6"))), want);
    CheckRoundTrips(dir.path("built.dc6"), want, true, dir, true, directions <= 8);
}

TEST_P(BuiltRoundTrip, DccBuiltByTheTestEncoderComesBackAsTheSameFrames) {
    const auto [directions, frames] = GetParam();
    const Frames want = BuiltFrames(directions, frames, true);
    std::vector<std::vector<test::DccPicture>> pictures;
    for (const auto& direction : want) {
        pictures.emplace_back();
        for (const Frame& f : direction) {
            test::DccPicture p;
            for (int y = 0; y < f.height; ++y) {
                std::string row;
                for (int x = 0; x < f.width; ++x) {
                    const std::uint8_t v = f.pixels[static_cast<std::size_t>(y) * f.width + x];
                    row += test::CharOfPaletteIndex(v);
                }
                p.rows.push_back(row);
            }
            p.xoffset = f.left;
            p.yoffset = f.top;
            pictures.back().push_back(p);
        }
    }
    const std::vector<std::uint8_t> bytes = test::BuildDcc(pictures);
    const test::TempDir dir;
    test::WriteFile(dir.path("built.dcc"), bytes);
    ASSERT_EQ(DccFrames(bytes), want);
    CheckRoundTrips(dir.path("built.dcc"), want, false, dir, true, directions <= 8);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BuiltRoundTrip,
                         ::testing::Values(BuiltCase{1, 1}, BuiltCase{1, 4}, BuiltCase{8, 3}, BuiltCase{16, 2},
                                           BuiltCase{32, 1}));

}  // namespace
}  // namespace kq
