// quillet pack, add, remove and compact: every archive they write is read
// back by StormLib (each file byte-identical, the list file complete, each
// CRC32 of the attributes right) and by our own reader.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/mpq_reader.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/storm_verify.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;
using Files = std::map<std::string, Bytes>;  // game path -> bytes

// The standard fixes the mt19937 sequence for a given seed, so the same size and seed give the
// same bytes at each call. The edit test needs that: it writes Random(9000, 24) to disk and builds
// its expectation from a second call.
Bytes Random(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    return b;
}

// Strings together words picked by a seeded generator, so the data repeats itself enough to
// compress and comes out the same at each call. A size of 0 gives no bytes.
Bytes TextLike(std::size_t size, unsigned seed) {
    static const char* words[] = {"Act\t", "Blood Moor\t", "0\t", "1\t", "Name\t", "\r\n", "lvl ", "Hell\t"};
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < size) s += words[random() % 8];
    // The last word can overshoot and is cut here: for size 10, a lone "Blood Moor\t" of 11
    // characters loses its tab.
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

// On a POSIX system a backslash is an ordinary character in a file name, so without this
// "data\\a.txt" would become one oddly named file and not a.txt in the folder data.
std::string LocalPath(const std::string& gamePath) {
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

void WriteTree(const std::string& modFolder, const Files& files) {
    for (const auto& [name, bytes] : files) test::WriteFile(modFolder + "/" + LocalPath(name), bytes);
}

// A missing file and an empty one both come back as no bytes; only found tells them apart, so
// callers must check it. The file handle is closed here, while the archive handle stays the
// caller's to close.
Bytes OurRead(ArchiveHandle archive, const std::string& name, bool* found) {
    MpqFile file = NoHandle;
    *found = OpenArchiveFile(archive, name, 0, &file) != 0;
    if (!*found) return {};
    Bytes bytes(GetArchiveFileSize(file, 0));
    std::uint32_t copied = 0;
    ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
    CloseArchiveFile(file);
    return bytes;
}

// StormLib and our reader both find exactly these files with these bytes,
// and StormLib finds each one's CRC32 in the attributes and right.
void ExpectArchiveHolds(const std::string& archive, const Files& files) {
    // These two are the archive's own files. StormLib lists them as well, so they are expected on
    // top of what the caller passes.
    std::set<std::string> expected{"(listfile)", "(attributes)"};
    for (const auto& [name, bytes] : files) expected.insert(name);
    const std::vector<std::string> listed = test::StormListFiles(archive);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected) << archive;
    // The set above folds repeats together, so a name listed twice only shows in this count.
    EXPECT_EQ(listed.size(), expected.size());

    ArchiveHandle ours = NoHandle;
    // A failed ASSERT leaves this function only; the calling test goes on with its next step.
    ASSERT_TRUE(OpenArchive(archive, 0, 0, &ours)) << archive;
    const test::StormReader storm(archive);
    ASSERT_TRUE(storm.IsOpen()) << archive;
    for (const auto& [name, bytes] : files) {
        const auto theirs = storm.Read(name);
        ASSERT_TRUE(theirs) << name;
        EXPECT_TRUE(*theirs == bytes) << name << " differs as StormLib reads it";
        const unsigned verify = storm.VerifyCrc(name);
        // An empty file's CRC32 is 0, which StormLib takes for none.
        if (!bytes.empty()) {
            EXPECT_TRUE(verify & VERIFY_FILE_HAS_CHECKSUM) << name << " " << verify;
        }
        // This holds for empty files too: they may go without a checksum but may not fail the
        // verification.
        EXPECT_FALSE(verify & VERIFY_FILE_ERROR_MASK) << name << " " << verify;
        bool found = false;
        const Bytes mine = OurRead(ours, name, &found);
        EXPECT_TRUE(found) << name;
        EXPECT_TRUE(mine == bytes) << name << " differs as our reader reads it";
    }
    CloseArchive(ours);
}

// Extra options go last, so {"--compress", "zlib"} gives pack MOD -o OUT --compress zlib.
std::vector<std::string> Pack(const std::string& mod, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"pack", mod, "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Small files, as most of a mod's are; every tenth over a sector.
Files Tree(std::size_t count, unsigned seed) {
    Files files;
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        // The 37 folders share the files out, and i in the file name keeps each name unique: i =
        // 40 gives data\global\d3\f40.txt.
        const std::string name = "data\\global\\d" + std::to_string(i % 37) + "\\f" + std::to_string(i) + ".txt";
        // Sizes run from 4000 to 9999 for i = 0, 10, 20 and so on, and from 0 to 699 for the rest,
        // so empty files can turn up here too.
        const std::size_t size = i % 10 == 0 ? 4000 + random() % 6000 : random() % 700;
        // Noise for every third file and text for the others, independent of the size rule: file
        // 30 is large noise, file 10 large text. The content is seeded by i, so the tree's own
        // seed only decides the sizes.
        files[name] = i % 3 == 0 ? Random(size, static_cast<unsigned>(i)) : TextLike(size, static_cast<unsigned>(i));
    }
    return files;
}

TEST(QuilletPack, EveryKindOfTreeReadsBackWithStormLibAndOurReader) {
    // Collects the 95 characters from space to ~ less the nine excluded ones, which leaves 86. The
    // case below puts the first 50 in a folder name and the other 36 in a file name.
    std::string every;
    for (int c = 0x20; c < 0x7F; ++c)
        if (std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) == std::string_view::npos) every += static_cast<char>(c);
    struct Case {
        const char* name;
        Files files;
        std::vector<std::string> options;
    };
    // The first six cases pass no options and so run with the command's defaults; the last three
    // each force one method on a tree of 40 mixed files. 10 << 20 is 10,485,760 bytes.
    const Case cases[] = {
        {"one file", {{"data\\global\\excel\\one.txt", TextLike(3000, 1)}}, {}},
        {"2 000 files", Tree(2000, 2), {}},
        {"every character the game allows",
         {{"data\\" + every.substr(0, 50) + "\\x.bin", Random(100, 3)},
          {"data\\" + every.substr(50) + ".txt", TextLike(9000, 4)},
          {"data\\high\\\xE9t\xE9\xFF.txt", TextLike(10, 5)}},
         {}},
        {"empty files", {{"data\\empty.txt", {}}, {"data\\sub\\also-empty.dc6", {}}, {"data\\one.bin", {0x5A}}}, {}},
        {"1 byte and 10 MB", {{"data\\tiny.bin", {7}}, {"data\\big.txt", TextLike(10 << 20, 6)}}, {}},
        {"incompressible", {{"data\\noise.bin", Random(50000, 7)}, {"data\\noise4096.bin", Random(4096, 8)}}, {}},
        {"zlib", Tree(40, 9), {"--compress", "zlib"}},
        {"bzip2", Tree(40, 10), {"--compress", "bzip2"}},
        {"none", Tree(40, 11), {"--compress", "none"}},
    };
    for (const Case& c : cases) {
        // ExpectArchiveHolds knows nothing of the cases, so this puts the case's name into its
        // failure messages.
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no files or out.mpq of the case before can mix in.
        TempDir dir;
        WriteTree(dir.path("mod"), c.files);
        const auto r = RunProgram(QUILLET_PROGRAM, Pack(dir.path("mod"), dir.path("out.mpq"), c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;  // no progress lines when not on a terminal
        ExpectArchiveHolds(dir.path("out.mpq"), c.files);
    }
}

TEST(QuilletPack, TwentyThousandFiles) {
    TempDir dir;
    // Ten times the largest tree above, or about 540 files in each of the 37 folders.
    const Files files = Tree(20000, 12);
    WriteTree(dir.path("mod"), files);
    const auto r = RunProgram(QUILLET_PROGRAM, Pack(dir.path("mod"), dir.path("out.mpq")));
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectArchiveHolds(dir.path("out.mpq"), files);
}

TEST(QuilletPack, TheDemoModFolder) {
    TempDir dir;
    const std::string mod = test::Demo().path("mod");
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mod + "/data")) {
        if (!entry.is_regular_file()) continue;
        std::string name = std::filesystem::relative(entry.path(), mod).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files[name] = test::ReadFileBytes(entry.path().string());
    }
    // Without this an empty demo folder would let the comparison pass while proving nothing.
    ASSERT_FALSE(files.empty());
    const auto r = RunProgram(QUILLET_PROGRAM, Pack(mod, dir.path("patch.mpq")));
    ASSERT_EQ(r.status, 0) << r.err;
    // The count printed is of the mod's files alone, without the list file and the attributes.
    EXPECT_NE(r.out.find(std::to_string(files.size()) + " files"), std::string::npos) << r.out;
    ExpectArchiveHolds(dir.path("patch.mpq"), files);
}

TEST(QuilletArchiveEdit, AddRemoveAndCompactEachReadBackWithStormLibAndOurReader) {
    // One archive goes through all the steps, each building on the last, and files is updated by
    // hand to match. Checking the whole archive after each change also shows damage to entries the
    // command had no business touching.
    TempDir dir;
    // Start from an archive StormLib made, with a list file and room.
    std::vector<test::StormEntry> entries{{"data\\a.txt", TextLike(5000, 20), 0x80000100},
                                          {"data\\b.bin", Random(3000, 21), 0x80000200, 0x02},
                                          {"data\\c.txt", TextLike(10, 22), 0}};
    const std::string archive = dir.path("edit.mpq");
    ASSERT_TRUE(test::MakeStormArchive(archive, entries, true, 64));
    Files files;
    for (const auto& e : entries) files[e.name] = e.bytes;

    // add: a new file, a replaced one, one under another name.
    test::WriteFile(dir.path("data/new.txt"), TextLike(7000, 23));
    test::WriteFile(dir.path("b-new.bin"), Random(9000, 24));
    // Run inside the temporary folder, because a relative path serves as the name in the archive:
    // data/new.txt becomes data\new.txt. An absolute path needs --as, as in the next add.
    auto r = RunProgram(QUILLET_PROGRAM, {"add", archive, "data/new.txt"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    files["data\\new.txt"] = TextLike(7000, 23);
    ExpectArchiveHolds(archive, files);
    r = RunProgram(QUILLET_PROGRAM, {"add", archive, dir.path("b-new.bin"), "--as", "data\\b.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The 3000 old bytes give way to 9000 new ones under the same key. A leftover second entry of
    // that name would show in the listing's count.
    files["data\\b.bin"] = Random(9000, 24);
    ExpectArchiveHolds(archive, files);

    // remove: the entry is marked deleted, its bytes stay until compact.
    const auto sizeBefore = std::filesystem::file_size(archive);
    r = RunProgram(QUILLET_PROGRAM, {"remove", archive, "data\\a.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    files.erase("data\\a.txt");
    ExpectArchiveHolds(archive, files);
    // Asked for by name as well, since a file can drop out of the list and still be found through
    // the hash table.
    EXPECT_FALSE(test::StormReadFile(archive, "data\\a.txt"));
    r = RunProgram(QUILLET_PROGRAM, {"remove", archive, "data\\missing.txt"});
    // Status 1 means the name is not held, as against 2 for bad input.
    EXPECT_EQ(r.status, 1);

    r = RunProgram(QUILLET_PROGRAM, {"compact", archive});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectArchiveHolds(archive, files);
    // The size was taken before the remove, so a smaller file shows that compacting gave the space
    // back.
    EXPECT_LT(std::filesystem::file_size(archive), sizeBefore);
    // Added to again after compacting.
    r = RunProgram(QUILLET_PROGRAM, {"add", archive, "data/new.txt", "--compress", "zlib"}, dir.path());
    // The bytes are those of the first add and only the method differs, so files stays as it is.
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectArchiveHolds(archive, files);
}

// Bad input: each refused with a clear message and exit 2, and no archive
// is made or changed.
TEST(QuilletArchiveEdit, BadInputChangesNoArchive) {
    TempDir dir;
    const std::string archive = dir.path("old.mpq");
    std::vector<test::StormEntry> entries;
    for (int i = 0; i < 13; ++i) entries.push_back({"data\\f" + std::to_string(i), TextLike(100, i), 0x80000100});
    ASSERT_TRUE(test::MakeStormArchive(archive, entries, true, 16));  // 14 of 16 entries used
    // Each refused command below is measured against these bytes.
    const Bytes before = test::ReadFileBytes(archive);
    test::WriteFile(dir.path("x.txt"), std::string_view("x"));
    test::WriteFile(dir.path("y.txt"), std::string_view("y"));
    test::WriteFile(dir.path("z.txt"), std::string_view("z"));
    test::WriteFile(dir.path("mod/data/ok.txt"), std::string_view("ok"));
    const std::string longName(240, 'n');
    // The name in the archive would be 5 + 240 + 1 + 30 + 4 = 280 characters. It is split over a
    // folder and a file because file systems commonly stop at 255 for one component.
    test::WriteFile(dir.path("long/data/" + longName + "/" + std::string(30, 'm') + ".txt"), std::string_view("l"));
    for (int i = 0; i < 20; ++i) test::WriteFile(dir.path("many/data/f" + std::to_string(i)), std::string_view("m"));

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The commands run in the temporary folder, so x.txt, y.txt and z.txt are found by relative
    // path. The last case adds three new names where only two entries are free.
    const Case cases[] = {
        {{"pack", dir.path("mod"), "-o", dir.path("no/such/folder/out.mpq")}, "cannot be written"},
        {{"pack", dir.path("long"), "-o", archive}, "longer than 259 characters"},
        {{"pack", dir.path("many"), "-o", archive, "--hash-table-size", "16"}, "more than a hash table of 16 entries"},
        {{"add", archive, dir.path("x.txt")}, "absolute path"},
        {{"add", archive, "x.txt", "--as", "..\\x.txt"}, "\"..\" component"},
        {{"add", archive, "x.txt", "--as", "data\\" + std::string(260, 'a')}, "longer than 259 characters"},
        {{"add", archive, "x.txt", "--as", "data\\a|b"}, "character |"},
        {{"add", archive, "x.txt", "y.txt", "z.txt"}, "more files than its hash table of 16 entries can hold"},
    };
    for (const Case& c : cases) {
        const auto r = RunProgram(QUILLET_PROGRAM, c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one line: no usage text and no second message after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Compared after each case, so a failure names the command that did it.
        EXPECT_TRUE(test::ReadFileBytes(archive) == before) << c.args[0] << " changed the archive";
    }
    // The refused pack must not have created the missing folders on its way.
    EXPECT_FALSE(std::filesystem::exists(dir.path("no")));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".quillet-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace kq
