#pragma once
// The demo game folder, built once for the whole test binary by the real
// builder program and shared by every test that reads it.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq::test {

inline const TempDir& Demo() {
    static TempDir dir;
    static bool built = [] {
        auto r = RunProgram(DEMO_BUILDER_PROGRAM, {dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        return true;
    }();
    (void)built;
    return dir;
}

}  // namespace kq::test
