// The demo game folder gives the program something to walk through: list
// files in every archive, a character archive whose list names sprites in
// several folders and files it does not hold, and a mod folder that overrides
// an archive file and carries an external list. Checked with StormLib.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

namespace fs = std::filesystem;

const char* const Archives[] = {"patch_d2.mpq", "d2exp.mpq", "d2data.mpq", "d2char.mpq"};
const std::string DemoOrb = "data\\global\\chars\\demo\\demoorb.dc6";

using test::Demo;

std::string GamePath(const char* archive) { return Demo().path("game/") + archive; }

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The lines of a list file, or nothing unless every line, the last one too,
// ends with CR LF and no CR or LF stands alone.
std::optional<std::vector<std::string>> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return std::nullopt;
        std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

// StormLib's answer to whether the archive holds the file.
class StormHolds {
public:
    explicit StormHolds(const std::string& archivePath) {
        if (!SFileOpenArchive(archivePath.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive_)) archive_ = nullptr;
    }
    ~StormHolds() {
        if (archive_) SFileCloseArchive(archive_);
    }
    StormHolds(const StormHolds&) = delete;
    StormHolds& operator=(const StormHolds&) = delete;
    bool Open() const { return archive_ != nullptr; }
    bool operator()(const std::string& name) const { return SFileHasFile(archive_, name.c_str()); }

private:
    HANDLE archive_ = nullptr;
};

std::string Folder(const std::string& gamePath) { return gamePath.substr(0, gamePath.rfind('\\')); }

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(DemoGame, EveryArchiveListsEachFileItHoldsInCrLfLines) {
    for (const char* archive : Archives) {
        auto list = test::StormReadFile(GamePath(archive), "(listfile)");
        ASSERT_TRUE(list) << archive << " has no (listfile)";
        auto lines = CrLfLines(Text(*list));
        ASSERT_TRUE(lines) << archive << ": not CR LF lines:\n" << Text(*list);
        const std::set<std::string> listed(lines->begin(), lines->end());
        // StormLib names what it finds from the list; nothing held goes unnamed
        // (an unnamed file would show up as File00000000.xxx).
        for (const std::string& held : test::StormListFiles(GamePath(archive))) {
            if (held == "(listfile)") continue;
            EXPECT_TRUE(listed.count(held)) << archive << ": " << held << " not listed";
        }
        for (const std::string& name : *lines) {
            EXPECT_EQ(name.find('/'), std::string::npos) << archive << ": " << name;
            EXPECT_TRUE(name.starts_with("data\\")) << archive << ": " << name;
        }
    }
}

TEST(DemoGame, CharacterListNamesSpritesInSeveralFoldersAndFilesItDoesNotHold) {
    auto list = test::StormReadFile(GamePath("d2char.mpq"), "(listfile)");
    ASSERT_TRUE(list);
    auto lines = CrLfLines(Text(*list));
    ASSERT_TRUE(lines);
    StormHolds holds(GamePath("d2char.mpq"));
    ASSERT_TRUE(holds.Open());
    std::set<std::string> spriteFolders, otherKinds;
    int sprites = 0, notHeld = 0;
    for (const std::string& name : *lines) {
        if (!holds(name)) {
            ++notHeld;
            continue;
        }
        if (EndsWith(name, ".dc6") || EndsWith(name, ".dcc")) {
            ++sprites;
            spriteFolders.insert(Folder(name));
        } else {
            otherKinds.insert(name.substr(name.rfind('.')));
        }
    }
    EXPECT_GE(sprites, 3);
    EXPECT_GE(spriteFolders.size(), 2u);
    EXPECT_GE(notHeld, 1);
    EXPECT_EQ(otherKinds, (std::set<std::string>{".bin", ".bmp", ".cof", ".dat", ".ds1", ".dt1", ".pcx", ".txt"}));
}

TEST(DemoGame, ModFolderOverridesAnArchiveSpriteAndListsALocalOne) {
    const fs::path mod = Demo().path("mod");
    const fs::path override = mod / "data/global/chars/demo/demoorb.dc6";
    ASSERT_TRUE(fs::exists(override));
    const std::vector<std::uint8_t> local = test::ReadFileBytes(override.string());
    auto packed = test::StormReadFile(GamePath("d2char.mpq"), DemoOrb);
    ASSERT_TRUE(packed);
    EXPECT_NE(local, *packed);
    // A recoloured copy: the same DC6 header (version, counts) and length.
    ASSERT_GE(local.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(local.begin(), local.begin() + 24),
              std::vector<std::uint8_t>(packed->begin(), packed->begin() + 24));
    EXPECT_EQ(local.size(), packed->size());

    const fs::path external = mod / "(listfile).3";
    ASSERT_TRUE(fs::exists(external));
    auto lines = CrLfLines(test::ReadFileText(external.string()));
    ASSERT_TRUE(lines) << "(listfile).3 is not CR LF lines";
    StormHolds holds(GamePath("d2char.mpq"));
    ASSERT_TRUE(holds.Open());
    int held = 0, localOnly = 0;
    for (const std::string& name : *lines) {
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const bool isLocal = fs::exists(mod / relative);
        if (holds(name)) {
            ++held;
        } else if (isLocal) {
            ++localOnly;
        } else {
            ADD_FAILURE() << name << " is neither in d2char.mpq nor in the mod folder";
        }
    }
    EXPECT_GE(held, 2);
    EXPECT_EQ(localOnly, 1);
    // The local list is the program's to write.
    EXPECT_FALSE(fs::exists(mod / "(listfile)"));
}

TEST(DemoGame, TwoBuildsWriteTheSameBytes) {
    test::TempDir again;
    auto r = test::RunProgram(DEMO_BUILDER_PROGRAM, {again.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> first, second;
    for (const auto& entry : fs::recursive_directory_iterator(Demo().path()))
        if (entry.is_regular_file()) first.insert(fs::relative(entry.path(), Demo().path()).string());
    for (const auto& entry : fs::recursive_directory_iterator(again.path()))
        if (entry.is_regular_file()) second.insert(fs::relative(entry.path(), again.path()).string());
    EXPECT_EQ(first, second);
    for (const std::string& file : first) {
        EXPECT_EQ(test::ReadFileBytes(Demo().path(file)), test::ReadFileBytes(again.path(file))) << file;
    }
}

}  // namespace
}  // namespace kq
