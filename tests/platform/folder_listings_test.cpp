/*
 * Checks a case-blind path cache against the uncached ResolveForWriting over a real temporary
 * tree, then checks that names reported through Added and Created resolve although nothing was
 * made on disk.
 */
#include "platform/folder_listings.h"

#include <gtest/gtest.h>

#include "platform/game_paths.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// Each folder read once gives what the uncached lookup gives, and names
// made later (told to it) are found in any spelling.
TEST(FolderListings, ResolvesAsTheUncachedLookupAndLearnsWhatIsMade) {
    test::TempDir dir;
    test::WriteFile(dir.path("Data/Global/Excel/Levels.txt"), std::string_view("x"));
    test::WriteFile(dir.path("Data/Global/excel2/a.txt"), std::string_view("x"));
    // GLOBAL2 begins like Global, so a match on the prefix alone would go to the wrong folder.
    test::WriteFile(dir.path("Data/GLOBAL2/b.txt"), std::string_view("x"));
    FolderListings listings;
    for (const char* relative : {"data/global/excel/levels.txt", "DATA/GLOBAL/EXCEL/NEW.TXT", "data/global2/b.txt",
                                 "data/new/x.txt", "Data/Global/Excel/Levels.txt", "data//global/excel/levels.txt"})
        EXPECT_EQ(listings.ResolveForWriting(dir.path(), relative), ResolveForWriting(dir.path(), relative)) << relative;
    // No such file is written, so this spelling can only come from what the cache was told.
    listings.Added(dir.path("Data/Global/Excel"), "Made.txt");
    EXPECT_EQ(listings.ResolveForWriting(dir.path(), "data/global/excel/MADE.TXT"), dir.path("Data/Global/Excel/Made.txt"));
    listings.Added(dir.path("Data"), "Fresh");
    listings.Created(dir.path("Data/Fresh"));
    EXPECT_EQ(listings.ResolveForWriting(dir.path(), "data/fresh/x.txt"), dir.path("Data/Fresh/x.txt"));
}

}  // namespace
}  // namespace kq
