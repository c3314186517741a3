// quillet with a drawing path forced through QUILLET_ISA: every path this
// processor runs draws the same picture as the plain one; a path it lacks,
// or a name that is no path, stops the command with one line and exit 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "sprites/blit_isa.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

// QUILLET_ISA for the programs this test starts; put back after.
class ScopedIsa {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable is changed.
    explicit ScopedIsa(const std::string& value) {
        if (const char* old = std::getenv("QUILLET_ISA")) old_ = old;
        setenv("QUILLET_ISA", value.c_str(), 1);
    }
    // A variable that was not set is removed again, not set to an empty string, since a program
    // can tell the two apart.
    ~ScopedIsa() {
        if (old_) setenv("QUILLET_ISA", old_->c_str(), 1);
        else unsetenv("QUILLET_ISA");
    }

private:
    std::optional<std::string> old_;
};

const std::string Orb = "data\\global\\chars\\demo\\demoorb.dc6";

// Gives an empty string when the file cannot be opened, so a caller that compares two results must
// also check that they are not empty.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

TEST(QuilletDrawingPath, EveryPathTheProcessorRunsDrawsAsPlainDoesAndOthersAreRefused) {
    test::TempDir scratch;
    std::string plain;
    for (BlitIsa isa : AllBlitIsas) {
        const std::string name(BlitIsaName(isa));
        const std::string out = scratch.path(name + ".ppm");
        // Lives for one turn of the loop, so the environment is back as it was before the next
        // path is forced.
        const ScopedIsa forced(name);
        const auto r = RunProgram(QUILLET_PROGRAM, {"dc6", "render", "--game", Demo().path("game"), Orb, "-o", out});
        if (ProcessorRuns(isa)) {
            ASSERT_EQ(r.status, 0) << name << ": " << r.err;
            // The other paths are compared with this picture, so Plain has to come first in
            // AllBlitIsas. If it came later, the check for an empty picture below would fail.
            if (isa == BlitIsa::Plain) plain = ReadAll(out);
            EXPECT_FALSE(plain.empty());
            EXPECT_EQ(ReadAll(out), plain) << name;
        } else {
            EXPECT_EQ(r.status, 2) << name;
            // Joins the usable names as the message does, with a comma and a space before each but
            // the first: plain and avx2 give "plain, avx2".
            std::string runs;
            for (BlitIsa usable : UsableBlitIsas()) runs += (runs.empty() ? "" : ", ") + std::string(BlitIsaName(usable));
            EXPECT_EQ(r.err, "quillet dc6: QUILLET_ISA: this processor cannot draw with " + name + " (it has no " +
                                 MissingForBlitIsa(isa) + "); it runs " + runs + "\n")
                << name;
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(QuilletDrawingPath, ANameThatIsNoPathIsRefused) {
    const ScopedIsa forced("avx");
    auto r = RunProgram(QUILLET_PROGRAM, {"dc6", "info", "--game", Demo().path("game"), Orb});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillet dc6: QUILLET_ISA: 'avx' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi\n");
    // The name is refused without a command as well. The message then starts with the bare program
    // name and ends in a full stop, unlike the one for dc6.
    r = RunProgram(QUILLET_PROGRAM, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillet: QUILLET_ISA: 'avx' is no drawing path; it takes plain, avx2, avx512 or avx512vbmi.\n");
}

}  // namespace
}  // namespace kq
