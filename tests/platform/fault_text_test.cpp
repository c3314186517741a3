/*
 * Checks how a Fault is turned into words and an exit status, and how Result and Status carry one.
 * A table pairs each fault with the sentence for a reader, the line for a terminal and the status,
 * and one loop runs every row through the three functions. The second test covers the Io sentence,
 * along with results that hold a value.
 */
#include "platform/fault_text.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

struct FaultCase {
    Fault fault;
    const char* sentence;
    // Starts with the command the loop passes, "dc6", whatever format the fault names, so a PCX
    // fault also begins "quillet dc6:".
    const char* line;
    // In the table a missing file gives 1 and the other errors 2, while a warning gives 0 even for
    // Damaged, which gives 2 as an error.
    int exit;
};

TEST(FaultText, EveryKindReadsAsOneSentenceAndOneCommandLine) {
    const FaultCase cases[] = {
        {{FaultKind::Damaged, "DC6", "a.dc6", "its frame table ends early"},
         "The DC6 file a.dc6 is damaged: its frame table ends early.",
         "quillet dc6: a.dc6: damaged DC6 file: its frame table ends early", 2},
        {{FaultKind::NotThisKind, "DCC", "b.bin", "its signature is 0x12"},
         "b.bin is not a DCC file: its signature is 0x12.", "quillet dc6: b.bin: not a DCC file: its signature is 0x12",
         2},
        {{FaultKind::NotFound, "", "data\\x.dc6", ""}, "data\\x.dc6 was not found.", "quillet dc6: data\\x.dc6: not found",
         1},
        {{FaultKind::Unsupported, "PCX", "p.pcx", "its pixels are 4 bits deep"},
         "The PCX file p.pcx cannot be shown: its pixels are 4 bits deep.",
         "quillet dc6: p.pcx: PCX file cannot be shown: its pixels are 4 bits deep", 2},
        {{FaultKind::BadInput, "", "--frame", "must be a number"}, "--frame: must be a number.",
         "quillet dc6: --frame: must be a number", 2},
        {{FaultKind::Damaged, "DC6", "w.dc6", "frame 3 is left out", FaultSeverity::Warning},
         "The DC6 file w.dc6 is damaged: frame 3 is left out.",
         "quillet dc6: warning: w.dc6: damaged DC6 file: frame 3 is left out", 0},
    };
    for (const FaultCase& c : cases) {
        EXPECT_EQ(DescribeFault(c.fault), c.sentence);
        EXPECT_EQ(CommandLineFaultLine("dc6", c.fault), c.line);
        EXPECT_EQ(ExitStatusFor(c.fault), c.exit) << c.sentence;
    }
}

TEST(FaultText, AResultHoldsItsValueOrItsFault) {
    Result<int> good = 7;
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 7);
    Result<int> bad = Fault{FaultKind::Io, "", "out.png", "No space left on device"};
    ASSERT_FALSE(bad);
    EXPECT_EQ(DescribeFault(bad.error()), "out.png cannot be read or written: No space left on device.");
    // A Status made without a fault means success.
    Status ok;
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace kq
