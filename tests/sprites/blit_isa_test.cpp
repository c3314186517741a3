// Choosing the drawing path: QUILLET_ISA's names, what is refused and why,
// and the path the processor is found to run.
#include "sprites/blit_isa_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fault_text.h"

namespace kq {
namespace {

// Names match exactly, in lower case; an unknown or empty name yields nothing, leaving it to the
// caller to decide what an unset value means.
TEST(BlitIsa, NamesRoundTrip) {
    for (BlitIsa isa : AllBlitIsas) EXPECT_EQ(ParseBlitIsa(BlitIsaName(isa)), isa) << BlitIsaName(isa);
    EXPECT_EQ(BlitIsaName(BlitIsa::Avx512), "avx512");
    EXPECT_EQ(BlitIsaName(BlitIsa::Avx512Vbmi), "avx512vbmi");
    EXPECT_FALSE(ParseBlitIsa("AVX2"));
    EXPECT_FALSE(ParseBlitIsa("sse2"));
    EXPECT_FALSE(ParseBlitIsa(""));
}

// Stands in for the query that says what the processor lacks. It gives the same answer for every
// path, so the refusal texts below do not depend on the machine running the test.
std::string (*const NoAvx512)(BlitIsa) = [](BlitIsa) { return std::string("AVX-512BW"); };

TEST(BlitIsa, AValueChoosesItsPathOrIsRefusedWithTheReason) {
    // Fixed lists replace the detected ones for the same reason. They run from the plainest path
    // to the best, and an unset or empty value takes the last entry.
    const std::vector<BlitIsa> avx2Machine = {BlitIsa::Plain, BlitIsa::Avx2};
    const std::vector<BlitIsa> plainMachine = {BlitIsa::Plain};
    const struct {
        const char* value;
        // A reference to one of the two lists above, which outlive the table.
        const std::vector<BlitIsa>& usable;
        bool chosen;
        // Compared only when chosen is true; in the refused rows it is a filler.
        BlitIsa isa;
        const char* line;  // quillet's line for a refusal
    } cases[] = {
        {nullptr, avx2Machine, true, BlitIsa::Avx2, ""},
        {"", avx2Machine, true, BlitIsa::Avx2, ""},
        {nullptr, plainMachine, true, BlitIsa::Plain, ""},
        {"plain", avx2Machine, true, BlitIsa::Plain, ""},
        {"avx2", avx2Machine, true, BlitIsa::Avx2, ""},
        {"avx512", avx2Machine, false, BlitIsa::Plain,
         "quillet dc6: QUILLET_ISA: this processor cannot draw with avx512 (it has no AVX-512BW); it runs plain, "
         "avx2"},
        {"avx512vbmi", plainMachine, false, BlitIsa::Plain,
         "quillet dc6: QUILLET_ISA: this processor cannot draw with avx512vbmi (it has no AVX-512BW); it runs "
         "plain"},
        {"AVX2", avx2Machine, false, BlitIsa::Plain,
         "quillet dc6: QUILLET_ISA: 'AVX2' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi"},
        {"fast", avx2Machine, false, BlitIsa::Plain,
         "quillet dc6: QUILLET_ISA: 'fast' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi"},
    };
    for (const auto& c : cases) {
        const Result<BlitIsa> choice = ChooseBlitIsa(c.value, c.usable, NoAvx512);
        // A std::string must not be built from a null pointer, so the unset case gets a printable
        // name.
        const std::string value = c.value ? c.value : "(unset)";
        // Stops the test on a mismatch, because the branches below read either the value or the
        // error, and only one of them exists.
        ASSERT_EQ(choice.has_value(), c.chosen) << value;
        if (c.chosen) {
            EXPECT_EQ(*choice, c.isa) << value;
        } else {
            EXPECT_EQ(CommandLineFaultLine("dc6", choice.error()), c.line) << value;
            EXPECT_EQ(ExitStatusFor(choice.error()), 2) << value;
        }
    }
}

TEST(BlitIsa, TheUsablePathsRunFromPlainToTheDetectedOne) {
    const auto usable = UsableBlitIsas();
    ASSERT_FALSE(usable.empty());
    EXPECT_EQ(usable.front(), BlitIsa::Plain);
    EXPECT_EQ(usable.back(), DetectedBlitIsa());
    for (BlitIsa isa : AllBlitIsas) {
        // Relies on the enumerators being declared in ascending order, each path needing a
        // processor that also runs those before it. A new path has to be inserted at its rank, not
        // simply appended.
        EXPECT_EQ(ProcessorRuns(isa), isa <= DetectedBlitIsa()) << BlitIsaName(isa);
        // The text of what is missing is empty exactly when the path runs, so a refusal has a
        // reason to name.
        EXPECT_EQ(MissingForBlitIsa(isa).empty(), ProcessorRuns(isa)) << BlitIsaName(isa);
    }
}

// The whole suite may run with QUILLET_ISA set: the tests then draw with that
// path, which the processor must run.
TEST(BlitIsa, TheChosenPathIsTheOneDrawingUses) {
    const Result<BlitIsa>& choice = BlitIsaChoice();
    ASSERT_TRUE(choice.has_value()) << DescribeFault(choice.error());
    EXPECT_EQ(ActiveBlitIsa(), *choice);
    const char* value = std::getenv("QUILLET_ISA");
    // An empty variable counts as unset, as in the table of values above, and then the detected
    // path must be the active one.
    if (value && *value) EXPECT_EQ(BlitIsaName(ActiveBlitIsa()), value);
    else EXPECT_EQ(ActiveBlitIsa(), DetectedBlitIsa());
}

}  // namespace
}  // namespace kq
