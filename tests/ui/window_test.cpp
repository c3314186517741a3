// The window base: class registration, creation, the dispatcher, painting,
// timers and the objects that delete themselves.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless_windows.h"
#include "tests/ui/call_log.h"
#include "ui/window_allocation.h"

namespace kq {
namespace {

using test::CallLog;
using test::LoggingPaintObserver;
using test::LoggingWindow;

// A window that differs from the base in its class name, which is enough to make creation register
// a second class.
class SplashLikeWindow final : public Window {
public:
    SplashLikeWindow() : Window(nullptr, "other class", false) {}
    const char* GetClassName() override { return "TestOtherClass"; }
};

// The thread messages a pump saw, the rest dispatched as usual.
struct ThreadMessages {
    // The lambda from Processor captures this, so the object must outlive the pump that uses it. A
    // thread message has no window to be dispatched to, so it is recorded and goes no further.
    std::vector<Msg> seen;
    HeadlessWindows::MessageProcessor Processor() {
        return [this](const Msg& msg) {
            if (msg.hwnd == 0) {
                seen.push_back(msg);
                return;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        };
    }
};

// Looks for an entry equal to the whole text, wherever it stands in the log; a mere part of an
// entry does not count.
bool Contains(const CallLog& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(WindowClass, IsRegisteredOnceForEveryWindowOfTheClass) {
    HeadlessWindows hw;
    // Only the increase is checked, so the count may start at any value. The first window adds one
    // and the second finds its class already registered.
    const int before = ClassRegistrationCount();
    Window first(nullptr, "first", false);
    Window second(nullptr, "second", false);
    ASSERT_NE(first.Create(), 0u);
    ASSERT_NE(second.Create(), 0u);
    EXPECT_NE(first.hwnd, second.hwnd);
    EXPECT_EQ(ClassRegistrationCount(), before + 1);
    EXPECT_EQ(GetClassName(first.hwnd), "VWindow");
    EXPECT_EQ(GetClassName(second.hwnd), "VWindow");

    // Another class name brings the increase to two, although the object is a Window like the
    // others.
    SplashLikeWindow other;
    ASSERT_NE(other.Create(), 0u);
    EXPECT_EQ(ClassRegistrationCount(), before + 2);
    EXPECT_EQ(GetClassName(other.hwnd), "TestOtherClass");
}

TEST(WindowCreate, AttachesTheObjectShowsAndPaintsTheWindow) {
    HeadlessWindows hw;
    CallLog paints;
    // The observer is in place before Create, because the first painting happens inside that call.
    LoggingPaintObserver observer(paints);
    LoggingWindow window(nullptr, "Korvane", false);
    EXPECT_EQ(window.style, 0x06CF0000u);
    EXPECT_EQ(window.exStyle, 0x00010000u);
    const Hwnd handle = window.Create();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(window.hwnd, handle);
    // The window's user data holds the address of its object. This is the link from a handle back
    // to the object, and it is zero again once the window is destroyed.
    EXPECT_EQ(GetWindowUserData(handle), reinterpret_cast<LParam>(&window));
    EXPECT_TRUE(window.created);
    EXPECT_EQ(GetWindowText(handle), "Korvane");
    // Showing the window sets WS_VISIBLE on it, a bit the object's own style does not have, so it
    // is masked out before comparing.
    EXPECT_EQ(GetWindowStyle(handle) & ~WS_VISIBLE, 0x06CF0000u);
    EXPECT_TRUE(IsWindowVisible(handle));
    // WM_CREATE comes first, OnCreated once the handle is known, and the
    // window is painted before Create returns.
    ASSERT_GE(window.log.size(), 3u);
    EXPECT_EQ(window.log[0], "OnCreate");
    EXPECT_TRUE(Contains(window.log, "OnCreated with handle"));
    EXPECT_FALSE(paints.empty());
    // No area is left to update, so the painting done in Create has used up the whole invalid
    // region.
    EXPECT_FALSE(GetUpdateRect(handle, nullptr));
}

TEST(WindowCreate, AChildTakesItsParentsHandleAndTheChildStyle) {
    HeadlessWindows hw;
    Window parent(nullptr, "parent", false);
    ASSERT_NE(parent.Create(), 0u);
    Window child(&parent, nullptr, false);
    EXPECT_EQ(child.parentHandle, parent.hwnd);
    // This is the top-level style 0x06CF0000 with WS_CHILD, 0x40000000, added because a parent was
    // given.
    EXPECT_EQ(child.style, 0x46CF0000u);
    ASSERT_NE(child.Create(), 0u);
    EXPECT_EQ(GetParent(child.hwnd), parent.hwnd);
    // A null title gives the window an empty text.
    EXPECT_EQ(GetWindowText(child.hwnd), "");

    // A parent whose window came later is looked up again at creation.
    Window early(nullptr, "early parent", false);
    Window earlyChild(&early, nullptr, false);
    // The constructor copies the parent's handle, which is still zero here. Creation therefore
    // cannot rely on that copy.
    EXPECT_EQ(earlyChild.parentHandle, 0u);
    ASSERT_NE(early.Create(), 0u);
    ASSERT_NE(earlyChild.Create(), 0u);
    EXPECT_EQ(GetParent(earlyChild.hwnd), early.hwnd);
}

TEST(WindowProc, HandsEachMessageToItsOperationWithTheArgumentsUnpacked) {
    HeadlessWindows hw;
    LoggingWindow window(nullptr, "w", false);
    ASSERT_NE(window.Create(), 0u);
    const Hwnd h = window.hwnd;
    // Each case names a message with its raw parameters and the log entry expected from the
    // operation that handles it.
    struct Case {
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
        std::string expected;
    };
    // MakeLParam puts its first argument in the low half and its second in the high half. An x of
    // -5 is stored as 0xFFFB, which must be read as signed to come back as -5 and not 65531. The
    // scroll position 0xFFFE likewise reads as -2, while the 65535 of WM_SIZE stays unsigned.
    const Case cases[] = {
        {WM_SIZE, 2, MakeLParam(300, 200), "OnSize 2 300x200"},
        {WM_SIZE, 0, MakeLParam(65535, 1), "OnSize 0 65535x1"},  // sizes are unsigned
        {WM_SETFOCUS, 77, 0, "OnSetFocus 77"},
        {WM_KILLFOCUS, 78, 0, "OnKillFocus 78"},
        {WM_KEYDOWN, VK_F1, MakeLParam(3, 0x3B), "OnKeyDown 112 3 59"},
        {WM_CHAR, 'a', MakeLParam(1, 0x1E), "OnChar 97 1 30"},
        {WM_COMMAND, MakeWParam(1045, 0), 99, "OnCommand 1045 0 99"},
        {WM_TIMER, 5, 0, "OnTimer 5"},
        {WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 0xFFFE), 42, "OnHScroll 4 -2 42"},
        {WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 12), 0, "OnVScroll 4 12 0"},
        // Points are sign-extended halves: a captured mouse left of the window.
        {WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(-5, 7), "OnMouseMove 1 -5,7"},
        {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20), "OnLButtonDown 1 10,20"},
        {WM_LBUTTONUP, 0, MakeLParam(11, -21), "OnLButtonUp 0 11,-21"},
        {WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(1, 2), "OnRButtonDown 2 1,2"},
        {WM_RBUTTONUP, 0, MakeLParam(3, 4), "OnRButtonUp 0 3,4"},
    };
    for (const Case& c : cases) {
        window.log.clear();
        // SendMessage returns after the window procedure has run, so the log is complete without a
        // pump.
        SendMessage(h, c.message, c.wParam, c.lParam);
        // Exactly one entry means that the message reached one operation and set off no other
        // logged one. The check also guards the index below.
        ASSERT_EQ(window.log.size(), 1u) << c.expected;
        EXPECT_EQ(window.log[0], c.expected);
    }

    // WM_SETFONT keeps the font and still reaches the default processing.
    Font font(FontRequest{});
    // The font travels as a pointer in wParam. The object's field shows that the window kept it,
    // and the window record shows that the default processing received it too.
    SendMessage(h, WM_SETFONT, reinterpret_cast<WParam>(&font), 1);
    EXPECT_EQ(window.font, &font);
    EXPECT_EQ(FindWindowRecord(h)->font, &font);
}

// OnClose is called first and does not destroy the window itself; the default processing that
// follows does, and that brings OnDestroy. The object was created as not self-deleting, so
// destroyed stays false.
TEST(WindowProc, CloseRunsOnCloseThenTheDefaultDestroysTheWindow) {
    HeadlessWindows hw;
    LoggingWindow window(nullptr, "w", false);
    const Hwnd h = window.Create();
    window.log.clear();
    InputClose(h);
    hw.Pump();
    EXPECT_EQ(window.log, (CallLog{"OnClose", "OnDestroy"}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(window.hwnd, 0u);
    EXPECT_FALSE(window.destroyed);
}

TEST(WindowTimers, FireInDueOrderThroughOnTimer) {
    HeadlessWindows hw;
    LoggingWindow window(nullptr, "w", false);
    ASSERT_NE(window.Create(), 0u);
    hw.Pump();
    window.log.clear();
    SetTimer(window.hwnd, 1, 30);
    SetTimer(window.hwnd, 2, 10);
    hw.Advance(30);
    // Timer 2 at 10, 20 and 30; timer 1 at 30, ahead of timer 2, which was
    // set again later.
    EXPECT_EQ(window.log, (CallLog{"OnTimer 2", "OnTimer 2", "OnTimer 1", "OnTimer 2"}));
    // Timer 1 fired at 30 and is due again at 60. Stopping timer 2 leaves that schedule alone, so
    // the next 30 milliseconds bring one call.
    KillTimer(window.hwnd, 2);
    window.log.clear();
    hw.Advance(30);
    EXPECT_EQ(window.log, (CallLog{"OnTimer 1"}));
}

TEST(WindowPaint, OnlyAnInvalidWindowIsPaintedAndInTheFixedOrder) {
    HeadlessWindows hw;
    CallLog log;
    LoggingPaintObserver observer(log);
    LoggingWindow window(nullptr, "w", false);
    ASSERT_NE(window.Create(), 0u);
    // Painting left over from creation is finished before the logs are cleared, so that what
    // follows starts from a window with nothing invalid.
    hw.Pump();
    log.clear();
    window.log.clear();

    EXPECT_EQ(hw.Pump(), 0);  // nothing is invalid: no WM_PAINT
    EXPECT_TRUE(window.log.empty());

    window.InvalidateArea(Rect{10, 20, 29, 39}, false);
    EXPECT_TRUE(window.log.empty());  // painting waits for the loop
    // Pump returns the number of messages it handled, here the single WM_PAINT. The area arrives
    // unchanged, with inclusive edges: 10 to 29 is 20 columns.
    EXPECT_EQ(hw.Pump(), 1);
    EXPECT_EQ(log, (CallLog{"BeforePaint 10,20,29,39", "AfterPaint 10,20,29,39"}));
    EXPECT_EQ(window.log, (CallLog{"Paint 10,20,29,39", "PaintOver 10,20,29,39"}));
    EXPECT_FALSE(GetUpdateRect(window.hwnd, nullptr));
}

// With one log for the window and its observer, the four steps can be checked in order across
// both, which separate logs cannot show.
TEST(WindowPaint, BeforePaintPaintPaintOverAfterPaint) {
    HeadlessWindows hw;
    CallLog log;
    LoggingPaintObserver observer(log);
    // Paint operations writing into the same log as the observer.
    class SharedLogWindow final : public Window {
    public:
        // The log is held by reference and must outlive the window. It is declared earlier in the
        // test, so it is destroyed later.
        explicit SharedLogWindow(CallLog& log) : Window(nullptr, "w", false), log_(log) {}
        void Paint(DeviceContext&, bool, const Rect&) override { log_.push_back("Paint"); }
        void PaintOver(DeviceContext&, bool, const Rect&) override { log_.push_back("PaintOver"); }

    private:
        CallLog& log_;
    } window(log);
    ASSERT_NE(window.Create(), 0u);
    log.clear();
    window.Invalidate(true);
    // UpdateWindow paints at once, without the loop.
    UpdateWindow(window.hwnd);
    ASSERT_EQ(log.size(), 4u);
    // These entries end in the painted rectangle, which does not matter here, so only their
    // beginning is compared.
    EXPECT_EQ(log[0].rfind("BeforePaint", 0), 0u);
    EXPECT_EQ(log[1], "Paint");
    EXPECT_EQ(log[2], "PaintOver");
    EXPECT_EQ(log[3].rfind("AfterPaint", 0), 0u);
    // UpdateWindow left no paint message behind that would draw the window a second time.
    EXPECT_TRUE(QueueIdle());
}

// An object cannot be deleted safely while its own window procedure is running. Destruction
// therefore sets destroyed, clears both links between object and window, and posts a thread
// message whose lParam is the object's address. Whoever runs the loop deletes it.
TEST(WindowDestroy, AHeapSelfDeletingObjectAsksTheLoopToDeleteIt) {
    HeadlessWindows hw;
    ThreadMessages thread;
    auto* window = NewWindowObject<LoggingWindow>(nullptr, "heap", true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->heapAllocated);
    ASSERT_NE(window->Create(), 0u);
    const Hwnd h = window->hwnd;
    // The request is posted during this call and stays queued, so the object is still valid for
    // the checks that follow.
    DestroyWindow(h);
    EXPECT_TRUE(window->destroyed);
    EXPECT_EQ(window->hwnd, 0u);
    EXPECT_EQ(GetWindowUserData(h), 0);
    hw.Pump(thread.Processor());
    ASSERT_EQ(thread.seen.size(), 1u);
    EXPECT_EQ(thread.seen[0].message, 1280u);
    EXPECT_EQ(thread.seen[0].lParam, reinterpret_cast<LParam>(window));
    delete window;  // what the loop does with it
}

// Deletion is requested when two conditions hold together: the object carries the heap mark and
// was created as self-deleting. Each object here lacks one of them; onStack and plain have no
// mark, and owned is not self-deleting.
TEST(WindowDestroy, OnlyMarkedHeapObjectsThatOwnThemselvesAskForDeletion) {
    HeadlessWindows hw;
    ThreadMessages thread;
    // On the stack, self-deleting: never handed to the loop.
    LoggingWindow onStack(nullptr, "stack", true);
    EXPECT_FALSE(onStack.heapAllocated);
    // On the heap, but not self-deleting.
    auto* owned = NewWindowObject<LoggingWindow>(nullptr, "owned", false);
    // An ordinary allocation after a marked one is not marked: the mark is
    // taken once.
    auto* plain = new LoggingWindow(nullptr, "plain", true);
    EXPECT_TRUE(owned->heapAllocated);
    EXPECT_FALSE(plain->heapAllocated);
    // The casts give the braced list one element type; without them the pointers would not share
    // one.
    for (Window* w : {static_cast<Window*>(&onStack), static_cast<Window*>(owned), static_cast<Window*>(plain)}) {
        ASSERT_NE(w->Create(), 0u);
        DestroyWindow(w->hwnd);
        EXPECT_FALSE(w->destroyed);
        EXPECT_EQ(w->hwnd, 0u);
    }
    hw.Pump(thread.Processor());
    EXPECT_TRUE(thread.seen.empty());
    // No request was posted for these two, so the test still owns them.
    delete owned;
    delete plain;
}

// Deletion is already under way when the destructor destroys the window. A request posted at that
// moment would name a freed object and lead to a second delete.
TEST(WindowDestroy, DeletingTheObjectDestroysItsWindowWithoutAskingTheLoopAgain) {
    HeadlessWindows hw;
    ThreadMessages thread;
    auto* window = NewWindowObject<LoggingWindow>(nullptr, "heap", true);
    const Hwnd h = window->Create();
    ASSERT_NE(h, 0u);
    delete window;
    EXPECT_FALSE(IsWindow(h));
    hw.Pump(thread.Processor());
    EXPECT_TRUE(thread.seen.empty());

    // The handle is kept outside the block so that it can still be tested after the object's
    // destructor has run.
    Hwnd scopedHandle = 0;
    {
        Window scoped(nullptr, "scoped", false);
        scopedHandle = scoped.Create();
        ASSERT_TRUE(IsWindow(scopedHandle));
    }
    EXPECT_FALSE(IsWindow(scopedHandle));
}

// The count must grow by at least the size of the object; bookkeeping or texts may add more.
// Returning to the exact starting value shows that all of it was given back. No window is created,
// so the object's memory is all that is measured.
TEST(WindowAllocation, ObjectsAreCountedUntilDeleted) {
    const std::int64_t before = BytesOutstanding();
    auto* window = NewWindowObject<Window>(nullptr, "counted", true);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(BytesOutstanding() - before, static_cast<std::int64_t>(sizeof(Window)));
    delete window;
    EXPECT_EQ(BytesOutstanding(), before);
}

}  // namespace
}  // namespace kq
