// Fuzz target for COF files: parses the bytes as the COF of a creature whose
// head (DCC) and torso (DC6) exist in a scratch mod folder, loads the
// components, and in every direction bounds and draws every frame. Besides
// what the sanitizers catch, a file that composes nothing but draws, or one
// composed with more than 16 layers, is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/cof_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "tests/support/dcc_builder.h"
#include "tests/support/locator_files.h"

namespace {

constexpr const char* CofPath = "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.cof";

[[noreturn]] void FuzzFault(const char* what, int number) {
    std::fprintf(stderr, "cof fuzz target: %s (%d)\n", what, number);
    std::abort();
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) FuzzFault("cannot write a component", 0);
}

std::filesystem::path Scratch;

void RemoveScratch() {
    std::error_code error;
    std::filesystem::remove_all(Scratch, error);
}

// A scratch folder holding a DCC head (8 directions of 2 frames) and a DC6
// torso (4 directions of 3 frames), removed at exit.
std::filesystem::path SetUpComponents() {
    char pattern[] = "/tmp/cof-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) FuzzFault("cannot make a scratch folder", 0);
    Scratch = pattern;
    std::atexit(RemoveScratch);
    const std::filesystem::path root = Scratch / "data/global/monsters/ZZ";
    std::vector<std::vector<kq::test::DccPicture>> head(8);
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 2; ++f) head[d].push_back({{"12a", "a21"}, d - 4, f - 3, {}});
    Write(root / "HD/ZZHDLitNUHTH.DCC", kq::test::BuildDcc(head));
    std::vector<std::uint8_t> pixels{1, 0, 2, 3, 3, 0, 4, 5, 6, 0, 7, 0};
    std::vector<kq::Dc6FrameImage> frames;
    for (int n = 0; n < 12; ++n) frames.push_back({{pixels, 3, 4, 0}, n - 6, 2 - n});
    const kq::CountedVector<std::uint8_t> torso = kq::BuildDc6File(4, 3, frames);
    Write(root / "TR/ZZTRLitNUHTH.DC6", std::vector<std::uint8_t>(torso.begin(), torso.end()));
    return Scratch;
}

// The components are read as local files: the scratch folder is the
// working directory while an input runs.
class InScratchFolder {
public:
    explicit InScratchFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        kq::UseLocalFiles = 1;
    }
    ~InScratchFolder() {
        kq::UseLocalFiles = 0;
        std::filesystem::current_path(previous_);
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    static const std::filesystem::path folder = SetUpComponents();
    if (size > 0xFFFFFFFFu) return 0;
    InScratchFolder inFolder(folder);
    ScopedRecordingMessageBoxes boxes;
    CofFile cof(CofPath, data, static_cast<std::uint32_t>(size));
    if (cof.Composable() && cof.GetLayerCount() > CofMaxLayers) FuzzFault("composed beyond 16 layers", cof.GetLayerCount());
    if (!cof.Composable() && cof.Damage().empty()) FuzzFault("not composed without a reason", 0);
    cof.LoadComponents(StartingCofVariants(), test::LocatorFiles());
    DibBitmap target(23, 19, 8);
    for (int d = -1; d <= cof.GetDirectionCount(); ++d) {
        cof.SetCofDirection(d, d == 1);
        cof.ComputeCofBounds(d);
        for (int f = -1; f <= cof.GetFrameCount(); ++f) {
            target.Fill(200);
            cof.DrawCofFrame(target, d, f, 11, 12);
            if (!cof.Composable())
                for (int i = 0; i < target.Stride() * target.Height(); ++i)
                    if (target.Bits()[i] != 200) FuzzFault("a file that composes nothing drew", i);
            cof.FrameBox(f);
        }
    }
    return 0;
}
