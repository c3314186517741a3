// The desktop program with a drawing path forced through QUILLET_ISA that
// cannot be had: one line on standard error and exit 2, before any window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/run_program.h"

namespace kq {
namespace {

TEST(DesktopDrawingPath, ANameThatIsNoPathStopsTheProgramBeforeItsWindow) {
    const char* old = std::getenv("QUILLET_ISA");
    const std::string saved = old ? old : "";
    setenv("QUILLET_ISA", "sse9", 1);
    const auto r = test::RunProgram(KORVANE_PROGRAM, {});
    if (old) setenv("QUILLET_ISA", saved.c_str(), 1);
    else unsetenv("QUILLET_ISA");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "korvane-quillet: QUILLET_ISA: 'sse9' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi.\n");
}

}  // namespace
}  // namespace kq
