// Windows, dialogs, the message queue, timers and painting.
#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/font.h"
#include "platform/window_manager_state.h"

namespace kq {

namespace {

// The manager that the free functions below act on. ScopedWindowSystem sets and restores it; while
// it is null they return a neutral result such as 0, false or an empty value.
WindowManager* current = nullptr;

constexpr int DefaultWidth = 640;
constexpr int DefaultHeight = 480;
constexpr int MinimumTimerMs = 10;  // the window manager's own floor
constexpr const char* DialogClassName = "#32770";

// Right and bottom edges are inclusive, so a rectangle with right equal to left is still one pixel
// wide. Only crossed edges, as in {0, 0, -1, -1}, mean empty.
bool EmptyRect(const Rect& r) { return r.right < r.left || r.bottom < r.top; }

// Rectangles that do not overlap give crossed edges, which EmptyRect recognises: columns 0 to 9
// against 20 to 29 give left 20 and right 9.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Yields the bounding box, which can include pixels in neither input. An empty input is not
// ignored, so callers use this only when an update area already exists.
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Converts a size to inclusive edges: 640 by 480 becomes {0, 0, 639, 479}, and a width of 0 gives
// right -1, which counts as empty.
Rect ClientArea(const WindowRecord& r) { return {0, 0, r.width - 1, r.height - 1}; }

bool HasCanvas(const WindowEntry& e) { return e.record.kind == ControlKind::None; }

void InvalidateAll(WindowEntry& e, bool erase) {
    // A window without any pixels is skipped, so an empty rectangle is not recorded as an update
    // area here.
    if (!HasCanvas(e) || e.record.width <= 0 || e.record.height <= 0) return;
    e.record.update = e.record.hasUpdate ? Union(e.record.update, ClientArea(e.record)) : ClientArea(e.record);
    e.record.hasUpdate = true;
    // A request to erase stays pending when a later invalidation does not ask for one; painting or
    // validating clears it.
    e.record.erasePending = e.record.erasePending || erase;
}

// The dialog manager's own processing after a dialog procedure declined.
LResult DefaultDialogProcessing(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    // WM_CLOSE has to be stopped here because DefWindowProc would answer it by destroying the
    // window. Other messages do get the ordinary default treatment.
    switch (message) {
    case WM_CLOSE:
        return 0;  // a dialog closes only when its procedure says so
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The handle is assigned before the entry is registered, because Add uses it as the key and in the
// creation order.
std::unique_ptr<WindowEntry> NewEntry(WindowManager& wm) {
    auto entry = std::make_unique<WindowEntry>();
    entry->record.hwnd = wm.NewHandle();
    return entry;
}

// Sends WM_SIZE with the client size, as creation and resizing do.
void SendSize(Hwnd hwnd, const WindowRecord& r) {
    SendMessage(hwnd, WM_SIZE, 0, MakeLParam(r.width, r.height));
}

// Builds the dialog in a fixed order: the window, its controls, the font, WM_INITDIALOG, the
// focus, and showing it last. The dialog procedure can therefore look up its controls while
// initialising. Returns 0 for an unknown template or when the dialog was destroyed along the way.
Hwnd CreateDialogWindow(WindowManager& wm, int templateId, Hwnd owner, DialogProc proc, LParam param, bool modal) {
    const DialogTemplate* dialog = FindDialogTemplate(templateId);
    if (!dialog) return 0;
    // An owner that no longer exists is dropped and the dialog is created unowned, whereas
    // CreateWindowEx refuses an unknown parent.
    if (owner && !wm.Find(owner)) owner = 0;
    auto entry = NewEntry(wm);
    WindowRecord& r = entry->record;
    // Passing a control as owner makes the top-level window around it the owner. DestroyWindow
    // relies on this, since it looks for owned windows only when a top-level window goes.
    r.owner = owner ? wm.TopLevelOf(owner) : 0;
    r.className = DialogClassName;
    r.isDialog = true;
    r.text = dialog->caption;
    // The visible bit is held back until ShowWindow sets it together with the visible flag, so the
    // dialog does not count as shown while it is being filled.
    r.style = dialog->style & ~WS_VISIBLE;
    r.width = DialogUnitsToPixelsX(dialog->width);
    r.height = DialogUnitsToPixelsY(dialog->height);
    r.canvas.Resize(r.width, r.height);
    entry->dialogProc = proc;
    entry->background = GetSysColor(COLOR_BTNFACE);
    entry->templateId = templateId;
    entry->modal = modal;
    Hwnd hwnd = r.hwnd;
    // The dialog must be registered before its controls are created, because CreateWindowEx
    // rejects a parent it cannot find.
    WindowEntry& added = wm.Add(std::move(entry));
    if (dialog->menuId) added.record.menu = LoadMenu(dialog->menuId);
    // A second dialog from the same template takes over this slot. Remove clears the slot only if
    // it still holds the handle being removed.
    wm.dialogsByTemplate[templateId] = hwnd;
    wm.Notify(hwnd, WindowChange::Created);

    Hwnd previous = 0;
    // Controls are created in template order, and that order later decides the tab sequence and
    // which control a label's mnemonic leads to.
    for (const ControlTemplate& c : dialog->controls) {
        Hwnd control = CreateWindowEx(c.exStyle, c.className, c.caption.c_str(), c.style | WS_CHILD,
                                      DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y),
                                      DialogUnitsToPixelsX(c.width), DialogUnitsToPixelsY(c.height), hwnd, 0, c.id);
        WindowEntry* made = wm.Find(control);
        // An up-down control with UDS_AUTOBUDDY is paired with the control created just before it,
        // so the template has to list the buddy first.
        if (made && made->record.kind == ControlKind::UpDown && (c.style & UDS_AUTOBUDDY) && previous)
            UpDownSetBuddy(control, previous);
        // A control that could not be created is passed over, so the last one that exists remains
        // the buddy candidate.
        if (control) previous = control;
    }

    // The message carries the font's address and the default handling stores that pointer, so the
    // font object has to outlive the dialog.
    SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WParam>(&DialogFont()), 0);
    SendMessage(hwnd, WM_INITDIALOG, 0, param);
    // Unless its initialisation put the focus on one of its controls, the
    // dialog's first tab stop has it.
    if (IsWindow(hwnd) && (!wm.focus || wm.TopLevelOf(wm.focus) != hwnd))
        if (const Hwnd first = FirstTabStop(hwnd)) SetFocus(first);
    // The procedure may have destroyed the dialog while handling the messages above, hence the
    // repeated checks. A modal dialog is shown even if its template lacks WS_VISIBLE, as its owner
    // is disabled and waiting for it.
    if (IsWindow(hwnd) && ((dialog->style & WS_VISIBLE) || modal)) ShowWindow(hwnd, SW_SHOWNORMAL);
    return IsWindow(hwnd) ? hwnd : 0;
}

// Sends WM_DESTROY from parent to child but collects handles from child to parent, and removes
// nothing itself. For a dialog D with controls A and B the messages go to D, A, B, and the list
// ends up as A, B, D.
void DestroyTree(WindowManager& wm, Hwnd hwnd, std::vector<Hwnd>& removed) {
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // ChildWindows returns a copy, so handlers may create or destroy windows during the loop. A
    // child that has gone, or is already being destroyed, is skipped.
    for (Hwnd child : ChildWindows(hwnd)) {
        WindowEntry* c = wm.Find(child);
        if (!c || c->destroying) continue;
        // Marked before its handler runs, so a DestroyWindow call on this child from inside
        // WM_DESTROY returns false instead of starting over.
        c->destroying = true;
        DestroyTree(wm, child, removed);
    }
    removed.push_back(hwnd);
}

}  // namespace

// --- the model object --------------------------------------------------------

WindowManager::~WindowManager() = default;

// The pointer stays valid while other windows come and go, since each entry is a separate heap
// object, but it dangles once Remove has run for this handle. Code that sends a message in between
// has to look the window up again.
WindowEntry* WindowManager::Find(Hwnd hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Yields null for plain windows too, not only for unknown handles.
WindowEntry* WindowManager::FindControl(Hwnd hwnd) {
    WindowEntry* e = Find(hwnd);
    return e && e->record.kind != ControlKind::None ? e : nullptr;
}

// The reference taken first remains valid, as moving the unique_ptr does not move the entry. The
// sink points into the entry's own text list, so an entry must keep its address for as long as it
// lives.
WindowEntry& WindowManager::Add(std::unique_ptr<WindowEntry> entry) {
    WindowEntry& e = *entry;
    e.sink.texts = &e.record.drawnTexts;
    order.push_back(e.record.hwnd);
    windows_[e.record.hwnd] = std::move(entry);
    return e;
}

// Clears what else refers to the handle: creation order, timers, focus, capture and the template
// lookup. Messages already queued for it remain; SendMessage finds no window for them and returns
// 0.
void WindowManager::Remove(Hwnd hwnd) {
    windows_.erase(hwnd);
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
    if (focus == hwnd) focus = 0;
    if (capture == hwnd) capture = 0;
    for (auto it = dialogsByTemplate.begin(); it != dialogsByTemplate.end();)
        it = it->second == hwnd ? dialogsByTemplate.erase(it) : std::next(it);
}

// Climbs parents, not owners: a control leads to its dialog, while an owned dialog is its own top
// level. A missing link in the chain gives 0.
Hwnd WindowManager::TopLevelOf(Hwnd hwnd) {
    WindowEntry* e = Find(hwnd);
    while (e && e->record.parent) {
        hwnd = e->record.parent;
        e = Find(hwnd);
    }
    return e ? hwnd : 0;
}

// The window and each of its ancestors must be enabled and visible. That is how disabling an owner
// during a modal dialog also shuts out the controls inside it.
bool WindowManager::AcceptsInput(Hwnd hwnd) {
    for (WindowEntry* e = Find(hwnd); e; e = Find(e->record.parent)) {
        if (!e->record.enabled || !e->record.visible) return false;
        if (!e->record.parent) return true;
    }
    return false;
}

// Remembers the manager that was current, so scopes can be nested and the outer one resumes when
// the inner one ends.
ScopedWindowSystem::ScopedWindowSystem(WindowBackend& backend)
    : manager_(std::make_unique<WindowManager>(backend)), previous_(current) {
    current = manager_.get();
}

ScopedWindowSystem::~ScopedWindowSystem() {
    // The windows must go while this manager is still current, because DestroyWindow and the
    // handlers it calls act on the current one. The list is a copy; a window already destroyed
    // along with its owner just makes the call return false.
    for (Hwnd hwnd : TopLevelWindows()) DestroyWindow(hwnd);
    current = previous_;
}

WindowManager* CurrentWindowManager() { return current; }

// --- classes, creation, destruction ------------------------------------------

bool RegisterClass(const WindowClass& windowClass) {
    // A duplicate name is refused and the first registration stays in force. The counter goes up
    // only for registrations that succeed.
    if (!current || windowClass.name.empty() || current->classes.count(windowClass.name)) return false;
    current->classes.emplace(windowClass.name, windowClass);
    ++current->registrations;
    return true;
}

bool ClassExists(std::string_view name) { return current && current->classes.find(name) != current->classes.end(); }

int ClassRegistrationCount() { return current ? current->registrations : 0; }

Hwnd CreateWindowEx(std::uint32_t exStyle, std::string_view className, const char* title, std::uint32_t style,
                    int x, int y, int width, int height, Hwnd parent, MenuHandle menu, int id) {
    if (!current) return 0;
    WindowManager& wm = *current;
    ControlKind kind = KindOf(className, style);
    auto cls = wm.classes.find(className);
    // A class name that KindOf recognises as a built-in control needs no registration; other names
    // must have been registered.
    if (kind == ControlKind::None && cls == wm.classes.end()) return 0;
    bool child = (style & WS_CHILD) != 0;
    if (parent && !wm.Find(parent)) return 0;
    if (child && !parent) return 0;
    // Built-in controls exist only as children, so they need WS_CHILD and an existing parent. A
    // registered class may be used for a child or a top-level window.
    if (kind != ControlKind::None && !child) return 0;

    auto entry = NewEntry(wm);
    WindowRecord& r = entry->record;
    // A child keeps exactly the parent it was given. For a top-level window the same argument
    // means an owner, raised to the top-level window that contains it.
    if (child) r.parent = parent;
    else if (parent) r.owner = wm.TopLevelOf(parent);
    r.className = std::string(className);
    r.kind = kind;
    r.id = child ? id : 0;
    r.text = title ? title : "";
    // The visible bit waits for ShowWindow at the end, so that WM_CREATE and the first WM_SIZE
    // arrive before the window is shown.
    r.style = style & ~WS_VISIBLE;
    r.exStyle = exStyle;
    r.enabled = (style & WS_DISABLED) == 0;
    r.x = x == CW_USEDEFAULT ? 0 : x;
    r.y = y == CW_USEDEFAULT ? 0 : y;
    // The default marker is tested before the clamp: a default width becomes 640, while a
    // requested width of -5 becomes 0.
    r.width = std::max(0, width == CW_USEDEFAULT ? DefaultWidth : width);
    r.height = std::max(0, height == CW_USEDEFAULT ? DefaultHeight : height);
    if (kind == ControlKind::None) {
        // Only plain windows receive a canvas and the procedure and background of their class.
        // Messages for controls go to ControlProc instead.
        r.canvas.Resize(r.width, r.height);
        entry->proc = cls->second.proc;
        entry->hasBackground = cls->second.hasBackground;
        entry->background = cls->second.background;
    }
    if (kind == ControlKind::Progress) r.step = 10;
    Hwnd hwnd = r.hwnd;
    WindowEntry& added = wm.Add(std::move(entry));
    if (menu && !child) added.record.menu = menu;
    // Announced before WM_CREATE is sent, so the window is already known when its handler creates
    // children in it.
    wm.Notify(hwnd, WindowChange::Created);

    if (kind == ControlKind::None) {
        // A result of -1 vetoes the creation. The window is fully registered by then, so it goes
        // through DestroyWindow and receives WM_DESTROY as well.
        if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
            DestroyWindow(hwnd);
            return 0;
        }
        // The handler may also have destroyed its own window without returning -1; the record is
        // looked up afresh for the same reason.
        if (!IsWindow(hwnd)) return 0;
        SendSize(hwnd, *FindWindowRecord(hwnd));
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}

Hwnd CreateDialogParam(int templateId, Hwnd owner, DialogProc proc, LParam param) {
    return current ? CreateDialogWindow(*current, templateId, owner, proc, param, false) : 0;
}

LResult DialogBoxParam(int templateId, Hwnd owner, DialogProc proc, LParam param) {
    // The template is checked before anything changes, so an unknown one returns -1 without the
    // owner having been disabled.
    if (!current || !FindDialogTemplate(templateId)) return -1;
    WindowManager& wm = *current;
    Hwnd ownerTop = owner ? wm.TopLevelOf(owner) : 0;
    // Remembers the earlier state so that an owner already disabled, for example by an outer modal
    // dialog, is not enabled when this one ends.
    bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled) EnableWindow(ownerTop, false);
    Hwnd hwnd = CreateDialogWindow(wm, templateId, owner, proc, param, true);
    LResult code = -1;
    if (hwnd) {
        wm.Backend().ModalStateChanged(hwnd, true);
        std::vector<Msg> deferred;
        bool quit = false;
        int quitCode = 0;
        for (;;) {
            // Looked up on each turn because a handler may have destroyed the dialog. Testing
            // before GetMessage also means that EndDialog called during WM_INITDIALOG returns at
            // once instead of waiting for a message.
            WindowEntry* e = wm.Find(hwnd);
            if (!e || e->dialogEnded) break;
            Msg msg;
            if (!GetMessage(msg)) {
                // GetMessage has used up the quit request, so it is kept and posted again below;
                // otherwise the outer message loop would not learn of it.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            if (msg.hwnd == 0) {
                // Messages without a window belong to the outer loop. Putting one straight back in
                // the queue would make GetMessage return it again immediately, so they wait here
                // until the dialog is finished.
                deferred.push_back(msg);
                continue;
            }
            // Keyboard navigation gets the message first. What it declines is dispatched normally,
            // including paints and timers of windows outside the dialog.
            if (IsDialogMessage(hwnd, msg)) continue;
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        // The result is the code given to EndDialog, or 0 if the dialog was destroyed or a quit
        // arrived before it was ended.
        if (WindowEntry* e = wm.Find(hwnd)) code = e->dialogEnded ? e->endCode : 0;
        else code = 0;
        wm.Backend().ModalStateChanged(hwnd, false);
        // The owner is enabled before the dialog is destroyed, the customary order on Windows, so
        // it can already take input when the dialog disappears.
        if (ownerWasEnabled && IsWindow(ownerTop)) EnableWindow(ownerTop, true);
        DestroyWindow(hwnd);
        // The held messages keep their own order but go behind whatever is still queued.
        for (const Msg& m : deferred) wm.queue.push_back(m);
        if (quit) PostQuitMessage(quitCode);
    } else if (ownerWasEnabled && IsWindow(ownerTop)) {
        // The template existed but the dialog did not survive its own initialisation, so the owner
        // has to be released here.
        EnableWindow(ownerTop, true);
    }
    return code;
}

// Only marks the dialog as ended. For a modal dialog, the loop in DialogBoxParam notices the mark
// once the current message returns and then destroys it; a modeless dialog stays until someone
// calls DestroyWindow. Calling it twice keeps the later code.
bool EndDialog(Hwnd dialog, LResult code) {
    WindowEntry* e = current ? current->Find(dialog) : nullptr;
    if (!e || !e->record.isDialog) return false;
    e->dialogEnded = true;
    e->endCode = code;
    if (e->modal) ShowWindow(dialog, SW_HIDE);
    return true;
}

bool DestroyWindow(Hwnd hwnd) {
    if (!current) return false;
    WindowManager& wm = *current;
    WindowEntry* e = wm.Find(hwnd);
    if (!e || e->destroying) return false;
    // Set before any message goes out, so a nested call for the same window from a handler returns
    // false.
    e->destroying = true;
    if (e->record.parent == 0) {
        // Owned windows go before their owner. The loop runs over a copy because each nested call
        // removes handles from the order.
        for (Hwnd other : std::vector<Hwnd>(wm.order)) {
            WindowEntry* o = wm.Find(other);
            if (o && o->record.owner == hwnd && !o->destroying) DestroyWindow(other);
        }
    }
    // Nothing is removed until the WM_DESTROY handlers of the whole tree have run, so a parent's
    // handler can still read the text of its controls.
    std::vector<Hwnd> removed;
    DestroyTree(wm, hwnd, removed);
    for (Hwnd gone : removed) {  // children first, so a backend drops inner widgets before outer
        // The notification comes before the removal, while the record can still be looked up by
        // its handle.
        wm.Notify(gone, WindowChange::Destroyed);
        wm.Remove(gone);
    }
    return true;
}

bool IsWindow(Hwnd hwnd) { return current && current->Find(hwnd); }

LResult DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        // As the system does: a paint nobody handled still erases with the
        // class background.
        if (e->record.hasUpdate) {
            PaintStruct paint;
            BeginPaint(hwnd, paint);
            EndPaint(hwnd, paint);
        }
        // BeginPaint does nothing for a window without a canvas; this clears the update mark in
        // that case too.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_SETTEXT:
        // The message carries a pointer to a zero-terminated string, and null stands for an empty
        // text.
        SetWindowText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 1;
    case WM_SETFONT:
        // Keeps the pointer, not a copy, so the sender's font must remain alive as long as the
        // window uses it.
        e->record.font = reinterpret_cast<const void*>(wParam);
        return 0;
    default:
        return 0;
    }
}

// --- messages ------------------------------------------------------------------

LResult SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    // Delivers at once, without the queue. Dialogs are tested first, then built-in controls, and
    // what remains goes to the procedure of its class or to the default one. An unknown handle
    // gives 0.
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return 0;
    if (e->record.isDialog) {
        DialogProc proc = e->dialogProc;
        LResult handled = proc ? proc(hwnd, message, wParam, lParam) : 0;
        // A nonzero result means the procedure handled the message. The exception is
        // WM_INITDIALOG, whose result does not mean that, so it goes on to the default processing
        // regardless.
        if (handled && message != WM_INITDIALOG) return handled;
        return DefaultDialogProcessing(hwnd, message, wParam, lParam);
    }
    if (e->record.kind != ControlKind::None) return ControlProc(hwnd, message, wParam, lParam);
    // Copied out because the handler may destroy the window; the entry is not touched after the
    // call.
    WindowProc proc = e->proc;
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// The window is checked only at the time of posting and may be gone when the message is read.
// Handle 0 posts a thread message, which DispatchMessage ignores and a modal loop sets aside.
bool PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!current) return false;
    if (hwnd == 0) {
        PostThreadMessage(message, wParam, lParam);
        return true;
    }
    if (!current->Find(hwnd)) return false;
    current->queue.push_back({hwnd, message, wParam, lParam});
    return true;
}

void PostThreadMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    if (current) current->queue.push_back({0, message, wParam, lParam});
}

void PostQuitMessage(int code) {
    if (!current) return;
    // Quitting is a flag, not a queued message: PeekMessage reports it only once the queue is
    // empty, so posted messages are read first. A second call overwrites the code.
    current->quitPosted = true;
    current->quitCode = code;
}

namespace {

// Picks the earliest timer that is due, and among equals the one armed longest ago. The pointer
// leads into the timer list and is valid only until that list changes.
const Timer* NextDueTimer(WindowManager& wm, std::int64_t now) {
    const Timer* best = nullptr;
    for (const Timer& t : wm.timers) {
        if (t.due > now) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    return best;
}

// Windows are served in creation order. A hidden one keeps its update area without producing a
// paint message, so it cannot keep the loop busy.
Hwnd WindowNeedingPaint(WindowManager& wm) {
    for (Hwnd hwnd : wm.order) {
        WindowEntry* e = wm.Find(hwnd);
        if (e && e->record.hasUpdate && IsWindowVisible(hwnd)) return hwnd;
    }
    return 0;
}

}  // namespace

// Checks the sources by priority: posted messages, then quit, then painting, then timers. Paint
// and timer messages are made up on the spot from the window and timer state and do not sit in the
// queue.
bool PeekMessage(Msg& msg, bool remove) {
    if (!current) return false;
    WindowManager& wm = *current;
    if (!wm.queue.empty()) {
        msg = wm.queue.front();
        if (remove) {
            wm.queue.pop_front();
            // The key table changes when the key message is read, not when it arrives, so
            // GetKeyState agrees with the message being handled. The bound keeps the index inside
            // the table.
            if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam < 256)
                wm.keysDown[msg.wParam] = msg.message == WM_KEYDOWN;
        }
        return true;
    }
    if (wm.quitPosted) {
        // Widening through the signed type first lets a negative code such as -1 survive when the
        // reader casts it back to int.
        msg = {0, WM_QUIT, static_cast<WParam>(static_cast<LParam>(wm.quitCode)), 0};
        if (remove) wm.quitPosted = false;
        return true;
    }
    if (Hwnd hwnd = WindowNeedingPaint(wm)) {
        msg = {hwnd, WM_PAINT, 0, 0};
        // The message is not consumed, whatever the caller asked: it comes back until the update
        // mark is cleared, by BeginPaint or after DispatchMessage.
        return true;
    }
    std::int64_t now = wm.Backend().NowMs();
    if (const Timer* t = NextDueTimer(wm, now)) {
        msg = {t->hwnd, WM_TIMER, t->id, 0};
        if (remove) {
            Timer& due = const_cast<Timer&>(*t);
            // Rearmed from the present time, not from the missed deadline, so late ticks merge
            // into one. A 100 ms timer due at 1000 but read at 1350 is next due at 1450.
            due.due = now + due.elapse;
            // Taking the newest number puts this timer behind others with the same deadline, so
            // they take turns.
            due.order = ++wm.timerOrder;
        }
        return true;
    }
    return false;
}

bool GetMessage(Msg& msg) {
    if (!current) {
        // Without a manager the caller sees a quit with code 0, which ends an ordinary message
        // loop.
        msg = {0, WM_QUIT, 0, 0};
        return false;
    }
    WindowManager& wm = *current;
    for (;;) {
        // False means quit, with the exit code in wParam. Other messages, including those without
        // a window, return true.
        if (PeekMessage(msg, true)) return msg.message != WM_QUIT;
        std::int64_t timeout = -1;
        std::int64_t now = wm.Backend().NowMs();
        for (const Timer& t : wm.timers) {
            // Clamped because a timer may have fallen due since the peek above; a negative wait
            // would be mistaken for the -1 that means no timer. With timers due in 40 and 15 ms
            // the timeout is 15.
            std::int64_t wait = std::max<std::int64_t>(0, t.due - now);
            if (timeout < 0 || wait < timeout) timeout = wait;
        }
        wm.Backend().Wait(timeout);
    }
}

bool TranslateMessage(const Msg&) {
    // Characters arrive from the backends as WM_CHAR of their own.
    return false;
}

namespace {

// Looks at the control's own flags only, not at those of its ancestors.
bool UsableControl(const WindowRecord& r) { return r.visible && r.enabled; }

bool IsPushButton(const WindowRecord& r) { return r.kind == ControlKind::PushButton; }

void PressButton(Hwnd dialog, Hwnd button, int id) {
    // The command goes to the dialog with the id in the low word and BN_CLICKED in the high word.
    // The button handle may be 0, since Enter and Escape work without a matching button.
    SendMessage(dialog, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), BN_CLICKED), static_cast<LParam>(button));
}

// The letter after the caption's single '&', lower case; 0 without one.
char MnemonicOf(std::string_view caption) {
    // A doubled '&' is a literal ampersand and is stepped over: "Save && E&xit" gives 'x'. The
    // bound leaves out the last character, so a trailing '&' names no letter.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return AsciiLower(caption[i + 1]);
    }
    return 0;
}

}  // namespace

Hwnd FirstTabStop(Hwnd dialog) {
    for (Hwnd child : ChildWindows(dialog)) {
        const WindowRecord* r = FindWindowRecord(child);
        if (r && (r->style & WS_TABSTOP) && UsableControl(*r)) return child;
    }
    return 0;
}

// Returns true when the key has been used up and must not be dispatched. It considers only key
// presses aimed at the dialog itself or a window inside it; anything else returns false.
bool IsDialogMessage(Hwnd dialog, const Msg& msg) {
    if (!current || !msg.hwnd || msg.message != WM_KEYDOWN || current->TopLevelOf(msg.hwnd) != dialog) return false;
    const std::vector<Hwnd> controls = ChildWindows(dialog);
    // Focus held by a window outside this dialog counts as no focus.
    const Hwnd focus = current->focus && current->TopLevelOf(current->focus) == dialog ? current->focus : 0;
    switch (msg.wParam) {
    case VK_ESCAPE: {
        const Hwnd cancel = GetDlgItem(dialog, IDCANCEL);
        // Without a Cancel button the command is still sent; with a disabled one the key is
        // swallowed and nothing happens.
        if (!cancel || IsWindowEnabled(cancel)) PressButton(dialog, cancel, IDCANCEL);
        return true;
    }
    case VK_RETURN: {
        const WindowRecord* focused = FindWindowRecord(focus);
        // A focused push button takes Enter ahead of the default button.
        if (focused && IsPushButton(*focused) && UsableControl(*focused)) {
            PressButton(dialog, focus, focused->id);
            return true;
        }
        for (Hwnd child : controls) {
            const WindowRecord* r = FindWindowRecord(child);
            // The mask isolates the button type from the other style bits. The first default
            // button found settles the matter: if it is disabled or hidden, the key is used up
            // without falling back to IDOK.
            if (r && IsPushButton(*r) && (r->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                if (UsableControl(*r)) PressButton(dialog, child, r->id);
                return true;
            }
        }
        const Hwnd ok = GetDlgItem(dialog, IDOK);
        if (!ok || IsWindowEnabled(ok)) PressButton(dialog, ok, IDOK);
        return true;
    }
    case VK_TAB: {
        std::vector<Hwnd> stops;
        for (Hwnd child : controls) {
            const WindowRecord* r = FindWindowRecord(child);
            if (r && (r->style & WS_TABSTOP) && UsableControl(*r)) stops.push_back(child);
        }
        if (stops.empty()) return true;
        const bool back = current->keysDown[VK_SHIFT];
        auto at = std::find(stops.begin(), stops.end(), focus);
        std::size_t next = 0;
        if (at != stops.end()) {
            const std::size_t i = static_cast<std::size_t>(at - stops.begin());
            // Adding the size before subtracting avoids going below zero with an unsigned index.
            // With three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2
            // gives 3 % 3 = 0.
            next = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
        } else if (back) {
            // If the focus is not on a tab stop, Shift+Tab starts at the last stop and plain Tab
            // at the first.
            next = stops.size() - 1;
        }
        SetFocus(stops[next]);
        return true;
    }
    default: break;
    }
    // Alt + letter: the control whose caption underlines the letter.
    const bool letter = (msg.wParam >= 'A' && msg.wParam <= 'Z') || (msg.wParam >= '0' && msg.wParam <= '9');
    // Letter and digit key codes equal the upper-case ASCII characters, so lowering the code makes
    // it comparable with what MnemonicOf returns.
    if (!letter || !current->keysDown[VK_MENU]) return false;
    const char wanted = AsciiLower(static_cast<char>(msg.wParam));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const WindowRecord* r = FindWindowRecord(controls[i]);
        // The first usable match in creation order wins; hidden and disabled controls do not claim
        // their letter.
        if (!r || !UsableControl(*r) || MnemonicOf(r->text) != wanted) continue;
        if (r->kind == ControlKind::Static || r->kind == ControlKind::GroupBox) {
            // A label hands on to the control it names: the next one that takes input.
            for (std::size_t k = i + 1; k < controls.size(); ++k) {
                const WindowRecord* n = FindWindowRecord(controls[k]);
                if (n && UsableControl(*n) && n->kind != ControlKind::Static && n->kind != ControlKind::GroupBox &&
                    n->kind != ControlKind::Frame) {
                    SetFocus(controls[k]);
                    break;
                }
            }
        } else if (r->kind == ControlKind::PushButton || r->kind == ControlKind::CheckBox ||
                   r->kind == ControlKind::RadioButton) {
            SetFocus(controls[i]);
            InputClick(controls[i]);
        } else {
            SetFocus(controls[i]);
        }
        return true;
    }
    return false;
}

LResult DispatchMessage(const Msg& msg) {
    // Messages without a window have no procedure to go to and are dropped here, so a loop that
    // wants them must read them before dispatching.
    if (msg.hwnd == 0) return 0;
    LResult result = SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message == WM_PAINT && current) {
        // A window procedure that ignores WM_PAINT would be asked again and
        // again; the window manager validates it instead.
        if (WindowEntry* e = current->Find(msg.hwnd)) e->record.hasUpdate = false;
    }
    return result;
}

bool QueueIdle() {
    Msg msg;
    // Peeks without removing anything. A pending paint or a timer already due counts as work; a
    // timer that is not due yet does not.
    return !PeekMessage(msg, false);
}

void Sleep(int ms) {
    if (current && ms > 0) current->Backend().Sleep(ms);
}

// --- timers --------------------------------------------------------------------

bool SetTimer(Hwnd hwnd, WParam id, int elapseMs) {
    if (!current || (hwnd && !current->Find(hwnd))) return false;
    WindowManager& wm = *current;
    // Shorter intervals, zero and negative ones included, are raised to the minimum: 1 becomes 10.
    int elapse = std::max(elapseMs, MinimumTimerMs);
    std::int64_t due = wm.Backend().NowMs() + elapse;
    for (Timer& t : wm.timers) {
        // The same window and id restart the existing timer with the new interval instead of
        // adding a second one.
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = due;
            t.order = ++wm.timerOrder;
            return true;
        }
    }
    wm.timers.push_back({hwnd, id, elapse, due, ++wm.timerOrder});
    return true;
}

bool KillTimer(Hwnd hwnd, WParam id) {
    if (!current) return false;
    auto& timers = current->timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return false;
    // Ticks are generated on demand from this list, so no generated tick is left in the queue once
    // the timer is erased.
    timers.erase(it);
    return true;
}

// --- painting ------------------------------------------------------------------

bool InvalidateRect(Hwnd hwnd, const Rect* area, bool erase) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    // Controls have no canvas here, so there is nothing to record, and the call still counts as
    // successful.
    if (!HasCanvas(*e)) return true;
    Rect client = ClientArea(e->record);
    Rect add = area ? Intersect(*area, client) : client;
    // An area wholly outside the client area is not an error, but it leaves the update state
    // alone.
    if (EmptyRect(add)) return true;
    // The areas merge into one box: (0,0)-(9,9) and (20,20)-(29,29) become (0,0)-(29,29).
    e->record.update = e->record.hasUpdate ? Union(e->record.update, add) : add;
    e->record.hasUpdate = true;
    e->record.erasePending = e->record.erasePending || erase;
    return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* area) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    // The update region is kept as its bounding rectangle: only an area that
    // covers it all empties it.
    if (!area || Contains(*area, e->record.update)) {
        e->record.hasUpdate = false;
        e->record.erasePending = false;
    }
    return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect* area) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e || !e->record.hasUpdate) {
        if (area) *area = {0, 0, -1, -1};
        return false;
    }
    if (area) *area = e->record.update;
    return true;
}

// Paints at once instead of waiting for the queue to empty. A hidden window keeps its update area
// for when it is shown.
bool UpdateWindow(Hwnd hwnd) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    if (e->record.hasUpdate && IsWindowVisible(hwnd)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        // Looked up again as the handler may have destroyed the window. Clearing the mark covers a
        // procedure that did not call BeginPaint.
        if (WindowEntry* again = current->Find(hwnd)) again->record.hasUpdate = false;
    }
    return true;
}

DeviceContext* BeginPaint(Hwnd hwnd, PaintStruct& paint) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e || !HasCanvas(*e)) return nullptr;
    WindowRecord& r = e->record;
    // Without a pending update the paint area is empty, but the caller still gets a context to
    // draw with.
    paint.paint = r.hasUpdate ? r.update : Rect{0, 0, -1, -1};
    paint.erase = r.erasePending;
    if (r.hasUpdate) {
        // Texts inside the area are being painted over.
        auto& texts = r.drawnTexts;
        texts.erase(std::remove_if(texts.begin(), texts.end(),
                                   [&](const DrawnText& t) {
                                       // Decided by the text's recorded point alone, edges
                                       // included: a text recorded outside the area stays listed
                                       // even if it reaches into it.
                                       return t.x >= paint.paint.left && t.x <= paint.paint.right &&
                                              t.y >= paint.paint.top && t.y <= paint.paint.bottom;
                                   }),
                    texts.end());
    }
    // The update area has been handed to the caller, so the window counts as valid from here and
    // is not asked to paint the same area again.
    r.hasUpdate = false;
    r.erasePending = false;
    // The entry owns the context, and a second BeginPaint destroys the first one. The returned
    // pointer must not be used after EndPaint.
    e->paintContext = std::make_unique<DeviceContext>(r.canvas);
    e->paintContext->SetTextSink(&e->sink);
    if (paint.erase && e->hasBackground && !EmptyRect(paint.paint))
        e->paintContext->FillRect(paint.paint, e->background);
    return e->paintContext.get();
}

void EndPaint(Hwnd hwnd, const PaintStruct&) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    // An EndPaint without an open paint context does nothing. Otherwise the whole client area is
    // reported as changed, not just the painted part.
    if (!e || !e->paintContext) return;
    e->paintContext.reset();
    current->Backend().CanvasChanged(hwnd, ClientArea(e->record));
}

DeviceContext* GetDC(Hwnd hwnd) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e || !HasCanvas(*e)) return nullptr;
    // Each window has one such context, so another GetDC invalidates the pointer from the previous
    // call. It is separate from the paint context and leaves the update area untouched.
    e->windowContext = std::make_unique<DeviceContext>(e->record.canvas);
    e->windowContext->SetTextSink(&e->sink);
    return e->windowContext.get();
}

void ReleaseDC(Hwnd hwnd, DeviceContext* dc) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    // Only the context currently handed out is accepted; a null or outdated pointer is ignored and
    // no change is reported.
    if (!e || !dc || e->windowContext.get() != dc) return;
    e->windowContext.reset();
    current->Backend().CanvasChanged(hwnd, ClientArea(e->record));
}

Canvas* WindowCanvas(Hwnd hwnd) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    return e && HasCanvas(*e) ? &e->record.canvas : nullptr;
}

ColorRef GetSysColor(int index) {
    switch (index) {
    case COLOR_BTNFACE: return 0x00F0F0F0;
    case COLOR_WINDOW: return 0x00FFFFFF;
    case COLOR_WINDOWTEXT: return 0x00000000;
    default: return 0x00C0C0C0;
    }
}

// --- window state ----------------------------------------------------------------

bool SetWindowText(Hwnd hwnd, std::string_view text) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    // Text of edit controls and combo boxes is set through SetControlText; for other windows it is
    // stored directly and announced here.
    if (e->record.kind == ControlKind::Edit || e->record.kind == ControlKind::ComboBox) {
        SetControlText(*current, *e, text, false);
        return true;
    }
    e->record.text = std::string(text);
    current->Notify(hwnd, WindowChange::Text);
    return true;
}

bool SetWindowIcon(Hwnd hwnd, int iconId) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    e->record.icon = iconId;
    current->Notify(hwnd, WindowChange::Icon);
    return true;
}

std::string GetWindowText(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->text : std::string();
}

// Any command other than SW_HIDE simply shows the window. The result is the previous visibility,
// not success.
bool ShowWindow(Hwnd hwnd, int command) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    bool was = e->record.visible;
    bool now = command != SW_HIDE;
    if (was != now) {
        e->record.visible = now;
        if (now) {
            e->record.style |= WS_VISIBLE;
            // The whole client area needs painting on becoming visible, background included.
            InvalidateAll(*e, true);
        } else {
            e->record.style &= ~WS_VISIBLE;
            // A hidden window gives up the mouse capture; no WM_CAPTURECHANGED is sent for this.
            if (current->capture == hwnd) current->capture = 0;
        }
        current->Notify(hwnd, WindowChange::State);
    }
    return was;
}

// The window and all its ancestors must be shown; an owner's visibility does not matter.
bool IsWindowVisible(Hwnd hwnd) {
    if (!current) return false;
    for (WindowEntry* e = current->Find(hwnd); e; e = current->Find(e->record.parent)) {
        if (!e->record.visible) return false;
        if (!e->record.parent) return true;
    }
    return false;
}

bool EnableWindow(Hwnd hwnd, bool enable) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    // The result tells whether the window was disabled before the call, as on Windows, so false
    // does not mean failure.
    bool wasDisabled = !e->record.enabled;
    if (e->record.enabled != enable) {
        e->record.enabled = enable;
        if (enable) e->record.style &= ~WS_DISABLED;
        else e->record.style |= WS_DISABLED;
        current->Notify(hwnd, WindowChange::State);
    }
    return wasDisabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r && r->enabled;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return false;
    WindowRecord& r = e->record;
    width = std::max(0, width);
    height = std::max(0, height);
    bool resized = width != r.width || height != r.height;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    if (resized && HasCanvas(*e) && !e->paintContext && !e->windowContext) r.canvas.Resize(width, height);
    // A shrinking window cuts its update area to what is left: right edge 639 becomes 319 at a
    // width of 320. If nothing remains, the next line drops the update.
    if (resized && r.hasUpdate) r.update = Intersect(r.update, ClientArea(r));
    if (r.hasUpdate && EmptyRect(r.update)) r.hasUpdate = false;
    current->Notify(hwnd, WindowChange::Geometry);
    if (repaint) InvalidateAll(*e, true);
    if (resized && HasCanvas(*e)) SendSize(hwnd, r);
    // Moving a child uncovers part of its parent, so the parent is repainted as a whole.
    if (repaint && r.parent) InvalidateRect(r.parent, nullptr, true);
    return true;
}

Rect GetWindowRect(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!r) return {0, 0, -1, -1};
    // Uses the stored position without conversion, with inclusive edges: x 10 and width 100 give
    // right 109.
    return {r->x, r->y, r->x + r->width - 1, r->y + r->height - 1};
}

Rect GetClientRect(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? ClientArea(*r) : Rect{0, 0, -1, -1};
}

Point GetMinTrackSize(Hwnd hwnd) {
    if (!IsWindow(hwnd)) return {};
    MinMaxInfo info;
    // The window's procedure fills in the structure through the pointer. That works with a local
    // variable because SendMessage returns only after handling.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    return info.minTrackSize;
}

int GetSystemMetrics(int index) {
    if (!current) return 0;
    const Rect screen = current->Backend().ScreenArea();
    if (index == SM_CXSCREEN) return RectWidth(screen);
    if (index == SM_CYSCREEN) return RectHeight(screen);
    return 0;
}

Rect GetWorkArea() { return current ? current->Backend().WorkArea() : Rect{0, 0, -1, -1}; }

Hwnd GetParent(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!r) return 0;
    // A top-level window reports its owner instead, so a nonzero result does not prove that the
    // window is a child.
    return r->parent ? r->parent : r->owner;
}

Hwnd GetDlgItem(Hwnd dialog, int id) {
    if (!current) return 0;
    for (Hwnd hwnd : current->order) {
        WindowEntry* e = current->Find(hwnd);
        // Searches direct children only, and with duplicate ids the one created first is returned.
        if (e && e->record.parent == dialog && e->record.id == id) return hwnd;
    }
    return 0;
}

int GetDlgCtrlID(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->id : 0;
}

int SetDlgCtrlID(Hwnd hwnd, int id) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    // Only children carry an id. The result 0 can therefore mean failure as well as a previous id
    // of 0.
    if (!e || !e->record.parent) return 0;
    int before = e->record.id;
    e->record.id = id;
    return before;
}

std::vector<Hwnd> ChildWindows(Hwnd hwnd) {
    std::vector<Hwnd> children;
    if (!current) return children;
    for (Hwnd h : current->order) {
        WindowEntry* e = current->Find(h);
        // Top-level windows have parent 0, so without the test for 0 they would be listed as
        // children of the null handle.
        if (e && e->record.parent == hwnd && hwnd != 0) children.push_back(h);
    }
    return children;
}

LParam SetWindowUserData(Hwnd hwnd, LParam value) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    if (!e) return 0;
    LParam before = e->record.userData;
    e->record.userData = value;
    return before;
}

LParam GetWindowUserData(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->userData : 0;
}

std::uint32_t GetWindowStyle(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->style : 0;
}

std::string GetClassName(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->className : std::string();
}

Hwnd SetFocus(Hwnd hwnd) {
    if (!current || (hwnd && !current->Find(hwnd))) return 0;
    Hwnd before = current->focus;
    if (before == hwnd) return before;
    // Changed before the messages go out, so a WM_KILLFOCUS handler that calls GetFocus already
    // sees the new window.
    current->focus = hwnd;
    if (before) SendMessage(before, WM_KILLFOCUS, hwnd, 0);
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, before, 0);
    // A handler may have moved the focus on. The nested call then makes its own announcement, and
    // this one is left out.
    if (hwnd && current && current->focus == hwnd) current->Notify(hwnd, WindowChange::Focus);
    return before;
}

Hwnd GetFocus() { return current ? current->focus : 0; }

Hwnd SetCapture(Hwnd hwnd) {
    if (!current || !current->Find(hwnd)) return 0;
    Hwnd before = current->capture;
    // The previous holder is returned but gets no message about losing the capture.
    current->capture = hwnd;
    return before;
}

bool ReleaseCapture() {
    if (!current) return false;
    Hwnd before = current->capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // does not recurse.
    current->capture = 0;
    if (before) SendMessage(before, WM_CAPTURECHANGED, 0, 0);
    return true;
}

Hwnd GetCapture() { return current ? current->capture : 0; }

std::int16_t GetKeyState(int virtualKey) {
    if (!current || virtualKey < 0 || virtualKey > 255) return 0;
    // The high bit means the key is down, which makes the result negative. The toggle bit in the
    // low position is not provided.
    return current->keysDown[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

// --- common dialogs -------------------------------------------------------------

std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) {
    if (!current) return std::nullopt;
    return current->Backend().OpenFileName(request);
}

std::string WithSaveExtension(std::string path, const FileDialogRequest& request, int chosenFilter) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot counts only if it comes after the first character of the file name. "notes.txt" is
    // kept as it is, while ".profile", "dir/.cfg" and "a.b/notes" still receive an extension.
    const bool named = dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    if (named) return path;
    std::string extension = request.defaultExtension;
    // The filter index starts at 1, and 0 means none was reported; then the default extension
    // applies.
    if (chosenFilter >= 1 && chosenFilter <= static_cast<int>(request.filters.size())) {
        const std::string& pattern = request.filters[static_cast<std::size_t>(chosenFilter) - 1].second;
        // Only a plain pattern supplies an extension: "*.txt" gives "txt", while "*.*" and
        // "*.c;*.h" leave the default in place.
        if (pattern.starts_with("*.") && pattern.find_first_of("*?; ", 2) == std::string::npos && pattern.size() > 2)
            extension = pattern.substr(2);
    }
    if (!extension.empty()) path += "." + extension;
    return path;
}

std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) {
    if (!current) return std::nullopt;
    int chosen = 0;
    FileDialogRequest asked = request;
    // The copy points at a local index, so the chosen filter is known even when the caller did not
    // ask for it; the caller's pointer is filled in afterwards.
    asked.chosenFilterIndex = &chosen;
    std::optional<std::string> path = current->Backend().SaveFileName(asked);
    if (request.chosenFilterIndex) *request.chosenFilterIndex = chosen;
    // A cancelled dialog or an empty path is passed through, so no name consisting only of an
    // extension is produced.
    if (path && !path->empty()) *path = WithSaveExtension(std::move(*path), request, chosen);
    return path;
}

std::optional<ColorRef> ChooseColor(Hwnd owner, ColorRef initial) {
    if (!current) return std::nullopt;
    return current->Backend().PickColor(owner, initial);
}

// --- reading the model -----------------------------------------------------------

const WindowRecord* FindWindowRecord(Hwnd hwnd) {
    WindowEntry* e = current ? current->Find(hwnd) : nullptr;
    // Points at the live record: later changes show through it, and it must not be kept past the
    // window's removal.
    return e ? &e->record : nullptr;
}

std::vector<Hwnd> AllWindows() { return current ? current->order : std::vector<Hwnd>(); }

std::vector<Hwnd> TopLevelWindows() {
    std::vector<Hwnd> top;
    if (!current) return top;
    for (Hwnd h : current->order) {
        WindowEntry* e = current->Find(h);
        if (e && !e->record.parent) top.push_back(h);
    }
    return top;
}

const std::vector<DrawnText>& DrawnTexts(Hwnd hwnd) {
    // Gives unknown windows a list with a lasting address to refer to. For a known window the
    // reference is to the live list, which painting changes.
    static const std::vector<DrawnText> none;
    const WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->drawnTexts : none;
}

Hwnd FindDialogByTemplate(int templateId) {
    if (!current) return 0;
    auto it = current->dialogsByTemplate.find(templateId);
    // Finds the most recently created dialog of the template; once that one is removed the result
    // is 0, even if an older one is still open.
    return it == current->dialogsByTemplate.end() ? 0 : it->second;
}

}  // namespace kq
