#pragma once
// The replays of the drawing fuzz targets run once for every drawing path,
// chosen with QUILLET_ISA (sprites/blit_isa.h). A path this processor cannot
// run is a skipped run, not a failure: the replay says why and exits with
// SkippedRun, which ctest is told to take as a skip.
#include <cstdio>
#include <cstdlib>

#include "platform/fault_text.h"
#include "sprites/blit_isa_choice.h"

namespace kq::fuzz {

inline constexpr int SkippedRun = 77;

// Returns when the chosen path runs here; otherwise prints why and exits (a
// name that is no path is a failure, exit 2).
inline void ExitUnlessTheDrawingPathRuns(const char* program) {
    const Result<BlitIsa>& choice = BlitIsaChoice();
    if (choice) {
        std::printf("%s: drawing with the %s path\n", program, BlitIsaName(*choice).data());
        return;
    }
    const char* value = std::getenv("QUILLET_ISA");
    std::fprintf(stderr, "%s: %s\n", program, DescribeFault(choice.error()).c_str());
    std::exit(value && ParseBlitIsa(value) ? SkippedRun : 2);
}

}  // namespace kq::fuzz
