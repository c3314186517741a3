/*
 * Simulates the outside world for the window manager model: the clock is a number, and the dialogs
 * take prepared answers. The model's loop calls Wait when it has nothing to do, and Wait runs an
 * idle action, jumps the clock or posts the quit message. The HeadlessWindows functions work from
 * the other side, injecting input and pumping the resulting messages through the model.
 */
#include "platform/headless/headless_windows.h"

#include <algorithm>

namespace kq {

namespace {

// A loop that only ever waits for timers (an animation left running) would
// never end without a display; after this many timed waits in a row with no
// idle action the backend ends it like an exhausted script.
constexpr int TimedWaitLimit = 100000;

// Uses up one queued answer per call, oldest first. A queued nullopt is an answer too, so a test
// can cancel one dialog and answer the next.
template <class T>
T TakeOr(std::deque<T>& answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

void HeadlessBackend::WindowChanged(Hwnd hwnd, WindowChange change) {
    for (ChangeCount& c : changes_) {
        if (c.hwnd == hwnd && c.change == change) {
            ++c.count;
            return;
        }
    }
    changes_.push_back({hwnd, change, 1});
}

void HeadlessBackend::CanvasChanged(Hwnd, const Rect&) {}

void HeadlessBackend::Wait(std::int64_t timeoutMs) {
    ++waits_;
    if (timeoutMs < 0) ++unlimitedWaits_;
    if (!idleActions_.empty()) {
        timedWaitsInRow_ = 0;
        // Taken off the queue before it runs: an action that enters a nested loop reaches Wait
        // again, which must find the next action and not this one.
        auto action = std::move(idleActions_.front());
        idleActions_.pop_front();
        action();
        return;
    }
    // Jumps by the whole timeout, so the awaited timer is due at once. A negative timeout has
    // nothing to jump to and falls through to the quit message.
    if (timeoutMs >= 0 && ++timedWaitsInRow_ <= TimedWaitLimit) {
        now_ += timeoutMs;
        return;
    }
    timedWaitsInRow_ = 0;
    PostQuitMessage(HeadlessIdleQuitCode);
}

std::optional<std::string> HeadlessBackend::OpenFileName(const FileDialogRequest& request) {
    openRequests_.push_back(request);
    return TakeOr<std::optional<std::string>>(openAnswers_, std::nullopt);
}

std::optional<std::string> HeadlessBackend::SaveFileName(const FileDialogRequest& request) {
    saveRequests_.push_back(request);
    // The filter answer is used up even when the dialog is then cancelled, so queue one per save
    // request to keep both queues in step.
    const int filter = TakeOr<int>(saveFilterAnswers_, request.filterIndex);
    if (request.chosenFilterIndex) *request.chosenFilterIndex = filter;
    return TakeOr<std::optional<std::string>>(saveAnswers_, std::nullopt);
}

int HeadlessBackend::PopupMenu(const std::vector<MenuItem>& items, Point screen) {
    popupRequests_.push_back({items, screen});
    return TakeOr<int>(popupAnswers_, 0);
}

std::optional<ColorRef> HeadlessBackend::PickColor(Hwnd, ColorRef) {
    ++colorRequests_;
    return TakeOr<std::optional<ColorRef>>(colorAnswers_, std::nullopt);
}

int HeadlessBackend::Changes(Hwnd hwnd, WindowChange change) const {
    for (const ChangeCount& c : changes_)
        if (c.hwnd == hwnd && c.change == change) return c.count;
    return 0;
}

// The backend is declared before the system that refers to it, and so outlives it on destruction.
HeadlessWindows::HeadlessWindows() : system_(backend_) {}

HeadlessWindows::~HeadlessWindows() = default;

int HeadlessWindows::Pump(const MessageProcessor& process, int limit) {
    int handled = 0;
    Msg msg;
    while (handled < limit && PeekMessage(msg, false)) {
        // Peeked without removal first, so that a quit message stays queued.
        if (msg.message == WM_QUIT) break;  // left for the loop that owns it
        PeekMessage(msg, true);
        ++handled;
        if (process) {
            process(msg);
        } else if (msg.hwnd) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    return handled;
}

int HeadlessWindows::Advance(std::int64_t ms, const MessageProcessor& process) {
    int handled = Pump(process);
    // Step through each due time so timers fire as often as they would.
    std::int64_t end = backend_.NowMs() + ms;
    // The end is taken after the first pump; clock time that handlers use up from here on counts
    // towards `ms`.
    while (backend_.NowMs() < end) {
        backend_.AdvanceClock(1);
        handled += Pump(process);
    }
    return handled;
}

void HeadlessWindows::Drag(Hwnd hwnd, bool rightButton, Point from, Point to, int steps) {
    WParam held = rightButton ? MK_RBUTTON : MK_LBUTTON;
    InputMouse(hwnd, rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, held, from.x, from.y);
    Pump();
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last move land exactly on `to`: from 10 to 20 in 4
        // steps gives 12, 15, 17, 20.
        int x = from.x + (to.x - from.x) * i / steps;
        int y = from.y + (to.y - from.y) * i / steps;
        InputMouse(hwnd, WM_MOUSEMOVE, held, x, y);
        Pump();
    }
    InputMouse(hwnd, rightButton ? WM_RBUTTONUP : WM_LBUTTONUP, 0, to.x, to.y);
    Pump();
}

const DrawnText* HeadlessWindows::FindText(Hwnd hwnd, std::string_view part) const {
    // The result points into the window's list of texts and holds only until that list changes.
    for (const DrawnText& t : DrawnTexts(hwnd))
        if (t.text.find(part) != std::string::npos) return &t;
    return nullptr;
}

std::uint32_t HeadlessWindows::Pixel(Hwnd hwnd, int x, int y) const {
    Canvas* canvas = WindowCanvas(hwnd);
    return canvas ? canvas->Pixel(x, y) : 0;
}

}  // namespace kq
