#pragma once
// The headless backend: the window manager model with no display. Time is a
// virtual clock the test moves; a wait with nothing to do runs the next idle
// action the test queued, and with none left it ends the running loop with
// HeadlessIdleQuitCode so a test never hangs. Common dialogs are recorded
// and answered from queues (default: cancelled).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/recording_message_box.h"
#include "platform/window_backend.h"
#include "platform/window_manager.h"

namespace kq {

inline constexpr int HeadlessIdleQuitCode = -4242;

class HeadlessBackend final : public WindowBackend {
public:
    void WindowChanged(Hwnd hwnd, WindowChange change) override;
    void CanvasChanged(Hwnd hwnd, const Rect& area) override;
    std::int64_t NowMs() override { return now_; }
    void Wait(std::int64_t timeoutMs) override;
    // Moves the clock only.
    void Sleep(std::int64_t ms) override { now_ += ms; slept_ += ms; }
    std::int64_t Slept() const { return slept_; }
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    std::optional<ColorRef> PickColor(Hwnd owner, ColorRef initial) override;
    // Recorded; answered from the queue (default: closed without a choice).
    int PopupMenu(const std::vector<MenuItem>& items, Point screen) override;

    Rect ScreenArea() override { return screen_; }
    Rect WorkArea() override { return workArea_; }
    void SetScreen(const Rect& screen, const Rect& workArea) {
        screen_ = screen;
        workArea_ = workArea;
    }

    void AdvanceClock(std::int64_t ms) { now_ += ms; }
    // Run, one per wait, when the loop would otherwise block.
    void WhenIdle(std::function<void()> action) { idleActions_.push_back(std::move(action)); }
    int Waits() const { return waits_; }
    // Waits with no time limit: the loop blocked with no timer pending.
    int UnlimitedWaits() const { return unlimitedWaits_; }

    void QueueOpenFileAnswer(std::optional<std::string> path) { openAnswers_.push_back(std::move(path)); }
    void QueueSaveFileAnswer(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }
    // The filter the next save dialog reports as chosen (default: the one it
    // showed first).
    void QueueSaveFilterAnswer(int filterIndex) { saveFilterAnswers_.push_back(filterIndex); }
    void QueueColorAnswer(std::optional<ColorRef> color) { colorAnswers_.push_back(color); }
    // The command id the next shortcut menu answers (0: none chosen).
    void QueuePopupMenuAnswer(int id) { popupAnswers_.push_back(id); }
    struct PopupMenuRequest {
        std::vector<MenuItem> items;
        Point screen;
    };
    const std::vector<PopupMenuRequest>& PopupMenus() const { return popupRequests_; }
    const std::vector<FileDialogRequest>& OpenFileRequests() const { return openRequests_; }
    const std::vector<FileDialogRequest>& SaveFileRequests() const { return saveRequests_; }
    int ColorRequests() const { return colorRequests_; }

    // How often the backend was told of each kind of change to the window.
    int Changes(Hwnd hwnd, WindowChange change) const;

private:
    std::int64_t now_ = 1000;
    Rect screen_{0, 0, 1279, 1023};
    Rect workArea_{0, 0, 1279, 1023};
    int waits_ = 0;
    int unlimitedWaits_ = 0;
    int timedWaitsInRow_ = 0;
    std::int64_t slept_ = 0;
    std::deque<std::function<void()>> idleActions_;
    std::deque<std::optional<std::string>> openAnswers_, saveAnswers_;
    std::deque<std::optional<ColorRef>> colorAnswers_;
    std::vector<FileDialogRequest> openRequests_, saveRequests_;
    std::deque<int> saveFilterAnswers_;
    std::deque<int> popupAnswers_;
    std::vector<PopupMenuRequest> popupRequests_;
    int colorRequests_ = 0;
    struct ChangeCount {
        Hwnd hwnd;
        WindowChange change;
        int count;
    };
    std::vector<ChangeCount> changes_;
};

// A test's window system: a headless backend, a fresh model and recording
// message boxes, for the object's lifetime.
class HeadlessWindows {
public:
    HeadlessWindows();
    ~HeadlessWindows();
    HeadlessWindows(const HeadlessWindows&) = delete;
    HeadlessWindows& operator=(const HeadlessWindows&) = delete;

    HeadlessBackend& Backend() { return backend_; }
    RecordingMessageBoxService& Boxes() { return *boxes_; }

    // Takes messages without waiting and hands each to `process` (default:
    // translate and dispatch; thread messages are dropped) until the queue
    // is idle or a quit message comes (kept queued). Answers the number of
    // messages handled; stops after `limit`.
    using MessageProcessor = std::function<void(const Msg&)>;
    int Pump(const MessageProcessor& process = {}, int limit = 100000);
    // Moves the clock and pumps, so due timers fire.
    int Advance(std::int64_t ms, const MessageProcessor& process = {});

    // Input conveniences by dialog and control id.
    Hwnd Control(Hwnd dialog, int id) const { return GetDlgItem(dialog, id); }
    void Click(Hwnd dialog, int id) { InputClick(GetDlgItem(dialog, id)); }
    void Select(Hwnd dialog, int id, int index) { InputSelect(GetDlgItem(dialog, id), index); }
    void DoubleClick(Hwnd dialog, int id, int index) { InputDoubleClick(GetDlgItem(dialog, id), index); }
    void Type(Hwnd dialog, int id, std::string_view text) { InputEditText(GetDlgItem(dialog, id), text); }
    void Command(Hwnd hwnd, int id) { InputMenuCommand(hwnd, id); }
    // A drag with the button held: down at `from`, moves in `steps`, up at `to`.
    void Drag(Hwnd hwnd, bool rightButton, Point from, Point to, int steps = 4);

    // The texts drawn in the window, and the first one containing `part`.
    const std::vector<DrawnText>& Texts(Hwnd hwnd) const { return DrawnTexts(hwnd); }
    const DrawnText* FindText(Hwnd hwnd, std::string_view part) const;
    // A canvas pixel as 0x00RRGGBB (0 outside).
    std::uint32_t Pixel(Hwnd hwnd, int x, int y) const;

private:
    HeadlessBackend backend_;
    ScopedRecordingMessageBoxes boxes_;
    ScopedWindowSystem system_;
};

}  // namespace kq
