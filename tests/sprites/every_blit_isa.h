#pragma once
// A test run once for every drawing path: TEST_P on a fixture derived from
// EveryBlitIsa, then INSTANTIATE_EVERY_BLIT_ISA(Fixture). A path this
// processor cannot run is skipped, saying what it lacks.
#include <gtest/gtest.h>

#include <string>

#include "sprites/blit_isa.h"

namespace kq::test {

class EveryBlitIsa : public ::testing::TestWithParam<BlitIsa> {
protected:
    void SetUp() override {
        if (!ProcessorRuns(GetParam()))
            GTEST_SKIP() << "this processor cannot run the " << BlitIsaName(GetParam()) << " path: it has no "
                         << MissingForBlitIsa(GetParam());
    }
};

inline std::string BlitIsaTestName(const ::testing::TestParamInfo<BlitIsa>& info) {
    return std::string(BlitIsaName(info.param));
}

}  // namespace kq::test

#define INSTANTIATE_EVERY_BLIT_ISA(Fixture)                                                          \
    INSTANTIATE_TEST_SUITE_P(EveryPath, Fixture, ::testing::ValuesIn(::kq::AllBlitIsas),            \
                             ::kq::test::BlitIsaTestName)
