#pragma once
// Short-lived stand-ins for the controls of a dialog: a handler makes one on
// the stack for a control id, calls it and lets it go. The control's
// user-data slot points at the wrapper while it lives, so the parent can find
// the wrapper of a control that notifies. A wrapper for an id the dialog does
// not have holds no handle, and all its operations do nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/memory.h"
#include "platform/window_types.h"

namespace kq {

class Window;

class DialogControl : public Counted {
public:
    DialogControl(Window* parent, int id);
    // Frees the owned font (the control is given the default one back when
    // it still uses it) and unhooks the control from the wrapper.
    virtual ~DialogControl();
    DialogControl(const DialogControl&) = delete;
    DialogControl& operator=(const DialogControl&) = delete;

    // 1.
    virtual void SetText(std::string_view text);
    // 2. Copies as much as fits with its terminating zero; answers the
    // characters copied.
    virtual int GetText(std::span<char> buffer);
    // 3. The text becomes the decimal value, read as signed or unsigned.
    virtual void SetInt(int value, bool isSigned);
    // 4. The text as an unsigned decimal number; 0 when it is none.
    virtual unsigned GetInt();
    // 5, 6.
    virtual void Enable(bool enable);
    virtual void Disable();
    // 7. Nothing calls it; -1 (list views: 0).
    virtual int UnusedQuery() { return -1; }
    // 8. -1: not handled (list views: see ListViewControl).
    virtual LResult OnNotify(const NotifyHeader& notification);
    // 9. In the parent's client area; size and stacking stay.
    virtual void Move(int x, int y);
    // 10. Refills a list view; nothing elsewhere.
    virtual void Fill() {}

    // The text whole (not an operation of the table: a convenience).
    std::string Text() const;
    // A font for the control that the wrapper owns and frees.
    void SetOwnedFont(std::unique_ptr<Font> newFont, bool redraw);

    std::uint16_t id = 0;
    Window* parent = nullptr;
    Hwnd hwnd = 0;  // 0: the dialog has no such control
    std::unique_ptr<Font> ownedFont;
};

// The control whose user-data slot points at a live wrapper, or null.
DialogControl* WrapperOf(Hwnd control);

class ComboBoxControl : public DialogControl {
public:
    using DialogControl::DialogControl;

    // -1 when nothing is selected.
    int GetSelection() const;
    // Answers where it went (a sorted list sorts it in), or -1.
    int AddString(std::string_view text);
    void Select(int index);
    // The selected index; its text goes into the buffer, which stays as it
    // was when nothing is selected.
    int GetSelectionText(std::span<char> buffer) const;
    void ResetContent();
};

class ListBoxControl : public DialogControl {
public:
    using DialogControl::DialogControl;

    int AddString(std::string_view text);
    // The first entry that begins with the text, without regard to case,
    // from the top of the whole list; -1 when none.
    int FindPrefix(std::string_view prefix) const;
    void ResetContent();
    void Select(int index);
    int GetSelection() const;
    int GetCount() const;
    // The entry's length, its text in the buffer; -1 for a bad index.
    int GetItemText(int index, std::span<char> buffer) const;
    // The selected index with its text in the buffer (left alone when none).
    int GetSelectionText(std::span<char> buffer) const;
};

class ButtonControl : public DialogControl {
public:
    using DialogControl::DialogControl;

    // 1 only for the checked state (the indeterminate one reads 0).
    int IsChecked() const;
    void SetCheck(int state);
};

class ProgressControl : public DialogControl {
public:
    using DialogControl::DialogControl;

    void SetRange(std::uint16_t minimum, std::uint16_t maximum);
    void SetPos(int position);
    void SetStep(int step);
    void StepIt();
};

class ListViewControl : public DialogControl {
public:
    using DialogControl::DialogControl;

    int UnusedQuery() override { return 0; }
    // An item that changed into the focused state is remembered; answers 0.
    LResult OnNotify(const NotifyHeader& notification) override;
    // Removes every item; derived lists insert theirs after.
    void Fill() override;

    void DeleteAllItems();
    // At the end; answers its index or -1.
    int InsertItem(std::string_view text, LParam data);
    // The first selected item after `start` (-1: from the first), or -1.
    int FindSelected(int start) const;
    LParam GetItemData(int index) const;
    // 0 when nothing is selected.
    LParam GetSelectedData() const;

    int focusedItem = -1;  // the item that last received the focus
};

}  // namespace kq
