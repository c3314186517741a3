// Fuzz target for COF files: parses the bytes as the COF of a creature whose
// head (DCC) and torso (DC6) a game-file source holds in memory, loads the
// components, and in every direction bounds and draws every frame. Besides
// what the sanitizers catch, a file that composes nothing but draws, or one
// composed with more than 16 layers, is a fault.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/game_file_source.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/cof_file.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "tests/support/dcc_builder.h"

namespace {

constexpr const char* CofPath = "data\\global\\monsters\\ZZ\\COF\\ZZNUHTH.cof";

[[noreturn]] void FuzzFault(const char* what, int number) {
    std::fprintf(stderr, "cof fuzz target: %s (%d)\n", what, number);
    std::abort();
}

// The game paths, as the reader's game-file source compares them: the case
// of letters and the kind of slash do not count.
std::string Folded(std::string_view path) {
    std::string folded(path);
    for (char& c : folded) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The components, served from memory: a DCC head (8 directions of 2 frames)
// and a DC6 torso (4 directions of 3 frames). Reading them as local files
// cost every input two changes of folder and the files' reads.
class Components final : public kq::GameFileSource {
public:
    Components() {
        std::vector<std::vector<kq::test::DccPicture>> head(8);
        for (int d = 0; d < 8; ++d)
            for (int f = 0; f < 2; ++f) head[d].push_back({{"12a", "a21"}, d - 4, f - 3, {}});
        files_.push_back({Folded("data\\global\\monsters\\ZZ\\HD\\ZZHDLitNUHTH.DCC"), kq::test::BuildDcc(head)});
        std::vector<std::uint8_t> pixels{1, 0, 2, 3, 3, 0, 4, 5, 6, 0, 7, 0};
        std::vector<kq::Dc6FrameImage> frames;
        for (int n = 0; n < 12; ++n) frames.push_back({{pixels, 3, 4, 0}, n - 6, 2 - n});
        const kq::CountedVector<std::uint8_t> torso = kq::BuildDc6File(4, 3, frames);
        files_.push_back({Folded("data\\global\\monsters\\ZZ\\TR\\ZZTRLitNUHTH.DC6"),
                          std::vector<std::uint8_t>(torso.begin(), torso.end())});
    }

    kq::Result<std::vector<std::uint8_t>> Fetch(std::string_view gamePath) const override {
        const std::string folded = Folded(gamePath);
        for (const auto& [path, bytes] : files_)
            if (path == folded) return bytes;
        return kq::Fault{kq::FaultKind::NotFound, "", std::string(gamePath), ""};
    }

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    static const Components components;
    if (size > 0xFFFFFFFFu) return 0;
    ScopedRecordingMessageBoxes boxes;
    CofFile cof(CofPath, data, static_cast<std::uint32_t>(size));
    if (cof.Composable() && cof.GetLayerCount() > CofMaxLayers) FuzzFault("composed beyond 16 layers", cof.GetLayerCount());
    if (!cof.Composable() && cof.Damage().empty()) FuzzFault("not composed without a reason", 0);
    cof.LoadComponents(StartingCofVariants(), components);
    DibBitmap target(23, 19, 8);
    for (int d = -1; d <= cof.GetDirectionCount(); ++d) {
        cof.SetCofDirection(d, d == 1);
        cof.ComputeCofBounds(d);
        for (int f = -1; f <= cof.GetFrameCount(); ++f) {
            target.Fill(200);
            cof.DrawCofFrame(target, d, f, 11, 12, DrawingColors{});
            if (!cof.Composable())
                for (int i = 0; i < target.Stride() * target.Height(); ++i)
                    if (target.Bits()[i] != 200) FuzzFault("a file that composes nothing drew", i);
            cof.FrameBox(f);
        }
    }
    return 0;
}
