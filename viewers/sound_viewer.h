#pragma once
// A WAV sound: its format and length in the pane, its waveform in the
// preview (one band per channel), "Play" and "Stop" through the sound output.
#include <memory>
#include <optional>
#include <vector>

#include "platform/sound/sound_player.h"
#include "sound/wav_file.h"
#include "viewers/document_viewer.h"

namespace kq {

inline constexpr int SoundPlayButtonId = 40931;
inline constexpr int SoundStopButtonId = 40932;

class SoundViewer : public DocumentViewer {
public:
    SoundViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~SoundViewer() override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    void OnCommand(WParam wParam, LParam lParam) override;
    int GetFrameCount() override { return 1; }

    std::vector<std::uint8_t> bytes;  // the viewer's own copy
    std::optional<WavFile> wav;       // its samples inside `bytes`
    SoundPlayer player;

protected:
    std::size_t LineCount() const override { return 0; }
    std::string LineText(std::size_t) const override { return {}; }
};

}  // namespace kq
