/*
 * Shows a WAV file as a few lines of text and a waveform, and plays it on request. The constructor
 * copies the file's bytes and parses that copy; whether `wav` is set, and whether it is playable,
 * then decides if the buttons exist, if a command plays anything and how much Paint draws.
 */
#include "viewers/sound_viewer.h"

#include <algorithm>

#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "sound/waveform.h"
#include "ui/dialog_window.h"
#include "viewers/format_text.h"

namespace kq {

namespace {

constexpr ColorRef WaveBackground = 0x00101820;
constexpr ColorRef WaveAxis = 0x00505050;
constexpr ColorRef WaveStroke = 0x00A0E040;

}  // namespace

SoundViewer::SoundViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                         int fileSize_)
    : DocumentViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    // Filled before ReadWav and left alone afterwards: the parsed samples lie inside `bytes`, so
    // resizing the vector later would leave them dangling.
    if (fileBytes && fileSize > 0) bytes.assign(fileBytes, fileBytes + fileSize);
    // A warning comes with a usable sound, so it is shown and the sound kept; a failed read leaves
    // `wav` empty.
    std::optional<Fault> warning;
    auto read = ReadWav(filePath, bytes, &warning);
    if (!read) {
        ShowMessage(DescribeFault(read.error()), "Error", MessageIcon::Error);
    } else {
        wav = *read;
        if (warning) ShowMessage(DescribeFault(*warning), "Notice", MessageIcon::Warning);
    }
    if (mainWindow && mainWindow->hwnd && wav && wav->Playable()) {
        CreateWindowEx(0, ButtonClass, "Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 200, 40, 60, 20,
                       mainWindow->hwnd, 0, SoundPlayButtonId);
        CreateWindowEx(0, ButtonClass, "Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 200, 64, 60, 20,
                       mainWindow->hwnd, 0, SoundStopButtonId);
    }
}

SoundViewer::~SoundViewer() {
    // Playback ends first, while the samples and the controls still exist.
    player.Stop();
    for (int id : {SoundPlayButtonId, SoundStopButtonId})
        if (const Hwnd control = MainControl(id)) DestroyWindow(control);
}

void SoundViewer::OnCommand(WParam wParam, LParam lParam) {
    const int id = LoWord(wParam);
    if (id == SoundStopButtonId) return player.Stop();
    if (id != SoundPlayButtonId) return Viewer::OnCommand(wParam, lParam);
    // Tested again although the buttons exist only for a playable sound, because the lines below
    // dereference `wav`.
    if (!wav || !wav->Playable()) return;
    const WavFormat& f = wav->format;
    if (Status played = player.Play({f.channels, f.sampleRate, f.bitsPerSample, wav->samples}); !played)
        ShowMessage(DescribeFault(played.error()), "Error", MessageIcon::Error);
}

void SoundViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    if (wav) {
        const WavFormat& f = wav->format;
        DrawTabbedLine(dc, 20, 10, "Format:\t" + FormatTagName(f.formatTag));
        DrawTabbedLine(dc, 20, 26, FormatText("Channels:\t%u", f.channels));
        DrawTabbedLine(dc, 20, 42, FormatText("Rate:\t%u Hz", f.sampleRate));
        DrawTabbedLine(dc, 20, 58, FormatText("Bits:\t%u", f.bitsPerSample));
        DrawTabbedLine(dc, 20, 74, FormatText("Frames:\t%llu", static_cast<unsigned long long>(wav->FrameCount())));
        DrawTabbedLine(dc, 20, 90, FormatText("Length:\t%.3f s", wav->Seconds()));
    }
    Rect r;
    GetPreviewRect(r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
    dc.FillRect(r, WaveBackground);
    if (!wav || !wav->Playable()) return;
    // At least 1 keeps the division below valid; channels past the eighth are not drawn.
    const int channels = std::clamp<int>(wav->format.channels, 1, 8);
    const int band = RectHeight(r) / channels;
    // A band under three rows draws no wave: 8 channels in 20 rows give 2 each, so only the
    // background shows.
    if (band < 3) return;
    for (int c = 0; c < channels; ++c) {
        const int top = r.top + c * band;
        // Maps 32767 to the band's top row and -32768 to its bottom one. In a band of 101 rows
        // sample 0 lands on 32767 * 100 / 65535 = 49.
        auto rowOf = [&](std::int32_t sample) { return top + std::clamp((32767 - sample) * (band - 1) / 65535, 0, band - 1); };
        // Rect edges are inclusive here, so equal top and bottom make a line one pixel high.
        dc.FillRect({r.left, rowOf(0), r.right, rowOf(0)}, WaveAxis);
        // One column per pixel of width, each drawn as a vertical stroke; the high sample has the
        // smaller row, so it is the stroke's top.
        const auto columns = WaveformColumns(*wav, static_cast<unsigned>(c), RectWidth(r));
        for (int x = 0; x < static_cast<int>(columns.size()); ++x)
            dc.FillRect({r.left + x, rowOf(columns[x].high), r.left + x, rowOf(columns[x].low)}, WaveStroke);
    }
}

}  // namespace kq
