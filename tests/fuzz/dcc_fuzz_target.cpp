// Fuzz target for DCC files: parses the bytes as a DccFile, decodes every
// direction (twice, the second time with reload) and draws every frame of
// the built DC6 files. Besides what the sanitizers catch, a damaged file that
// is not reported exactly once, or keeps directions, is a fault, and so is a
// decoded direction whose DC6 does not hold the file's frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/headless/recording_message_box.h"
#include "sprites/dcc_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"

namespace {

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "dcc fuzz target: %s (%d)\n", what, number);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    if (size > 0xFFFFFFFFu) return 0;
    ScopedRecordingMessageBoxes boxes;
    DccFile dcc("fuzz.dcc", data, static_cast<std::uint32_t>(size), 0);
    if (!dcc.Damage().empty()) {
        if (!boxes->Shown().empty()) Fail("the decoder showed a message", 0);
        if (!dcc.FileFault() || dcc.FileFault()->detail != dcc.Damage()) Fail("damage without its fault", 0);
        if (dcc.GetDirectionCount() != 0 || dcc.GetFramesPerDirection() != 0) Fail("damaged file kept directions", 0);
    } else if (!boxes->Shown().empty()) {
        Fail("an undamaged file was reported", 0);
    }
    if (dcc.GetDirectionCount() > DccMaxDirections || dcc.GetFramesPerDirection() > DccMaxFramesPerDirection)
        Fail("counts beyond the limits", dcc.GetDirectionCount());

    DibBitmap target(17, 11, 8);
    for (int d = 0; d < dcc.GetDirectionCount(); ++d) {
        for (int reload = 0; reload < 2; ++reload) {
            boxes->Clear();
            const DccDecodeNotes notes = dcc.DecodeDirection(d, reload, 1);
            const Dc6File* dc6 = dcc.GetFileDirectionDc6(d);
            if (!dc6) Fail("a decoded direction has no DC6", d);
            const bool damaged = !dcc.DirectionDamage(d).empty();
            if (!boxes->Shown().empty()) Fail("the decoder showed a message", d);
            const bool error = notes.fault && notes.fault->severity == FaultSeverity::Error;
            if (notes.decoded && error != damaged) Fail("direction damage without its fault", d);
            if (!damaged && dc6->GetFrameCount() != dcc.GetFramesPerDirection()) Fail("frames lost", d);
            if (damaged && dc6->GetFrameCount() != 0) Fail("a damaged direction kept frames", d);
            if (!dc6->Damage().empty()) Fail("the built DC6 is damaged", d);
            for (int f = 0; f < dc6->GetFrameCount(); ++f) {
                const DccFramePixels pixels = dcc.FramePixels(f);
                if (pixels.pixels.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
                    Fail("frame pixels do not match the frame size", f);
                target.Fill(0);
                BlitDc6Frame(*dc6, target, f, 3, 2);
                BlitDc6Frame(*dc6, target, f, -dc6->GetFrameHeader(f).width / 2, 5);
            }
        }
    }
    for (int slot = -1; slot <= 32; ++slot) dcc.GetDirectionDc6(slot);
    return 0;
}
