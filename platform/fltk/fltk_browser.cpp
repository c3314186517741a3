#include "platform/fltk/fltk_browser.h"

#include <algorithm>

#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

constexpr int DefaultTabStop = 32;  // dialog units
constexpr int RepeatedColumns = 64;  // enough tabs for any entry the program makes

}  // namespace

std::vector<int> TabStopColumns(const std::vector<int>& stops) {
    std::vector<int> widths;
    if (stops.size() <= 1) {
        int every = DialogUnitsToPixelsX(stops.empty() ? DefaultTabStop : stops.front());
        widths.assign(RepeatedColumns, std::max(1, every));
        return widths;
    }
    int previous = 0;
    for (int stop : stops) {
        int at = DialogUnitsToPixelsX(stop);
        widths.push_back(std::max(1, at - previous));
        previous = std::max(previous, at);
    }
    return widths;
}

namespace {

// A hold browser that hands printable characters typed into it on (the
// list box selects by them); other keys it handles as FLTK does.
class TypingBrowser final : public Fl_Hold_Browser {
public:
    TypingBrowser(int x, int y, int w, int h, const std::function<void(int)>& typed,
                  const std::function<void(int, int)>& menu)
        : Fl_Hold_Browser(x, y, w, h), typed_(typed), menu_(menu) {}
    int handle(int event) override {
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && menu_) {
            // The entry under the mouse is picked first, as a left click would.
            if (void* item = find_item(Fl::event_y())) {
                const int line = lineno(item);
                if (line != value()) {
                    value(line);
                    do_callback();
                }
            }
            menu_(Fl::event_x_root(), Fl::event_y_root());
            return 1;
        }
        if (event == FL_KEYBOARD && menu_ &&
            (Fl::event_key() == FL_Menu || (Fl::event_key() == FL_F + 10 && Fl::event_state(FL_SHIFT)))) {
            // From the keyboard: beside the list's top left corner.
            const Fl_Window* top = window();
            menu_((top ? top->x_root() : 0) + x() + 16, (top ? top->y_root() : 0) + y() + 16);
            return 1;
        }
        if (event == FL_KEYBOARD && typed_ && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) &&
            Fl::event_length() == 1) {
            const auto c = static_cast<unsigned char>(Fl::event_text()[0]);
            if (c >= 32 && c < 127) {
                typed_(c);
                return 1;
            }
        }
        if (event == FL_KEYBOARD && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) && MoveByKey(Fl::event_key()))
            return 1;
        return Fl_Hold_Browser::handle(event);
    }

    // What the browser gives a line of text: the font's height (not
    // incr_height(), which is the text size and two).
    int RowHeight() const {
        fl_font(textfont(), textsize());
        return std::max(1, fl_height());
    }

private:
    // Home, End, Page Up and Page Down move the selection as in a list box;
    // FLTK's browser handles only the arrow keys itself.
    bool MoveByKey(int key) {
        const int count = size();
        if (count == 0) return false;
        const int page = std::max(1, (h() - 4) / std::max(1, incr_height()) - 1);
        const int current = std::max(1, value());
        int line = 0;
        switch (key) {
            case FL_Home: line = 1; break;
            case FL_End: line = count; break;
            case FL_Page_Up: line = current - page; break;
            case FL_Page_Down: line = current + page; break;
            default: return false;
        }
        line = std::clamp(line, 1, count);
        if (line != value()) {
            value(line);
            if (line < topline())
                topline(line);
            else if (!displayed(line))
                bottomline(line);
            do_callback();
        }
        return true;
    }


    const std::function<void(int)>& typed_;
    const std::function<void(int, int)>& menu_;
};

}  // namespace

FltkBrowser::FltkBrowser(int x, int y, int width, int height, std::function<void(int)> pick,
                         std::function<void(int)> doubleClick)
    : browser_(new TypingBrowser(x, y, width, height, typed_, menu_)), pick_(std::move(pick)),
      doubleClick_(std::move(doubleClick)) {
    UseFieldLook(*browser_);
    browser_->textsize(ControlTextSize);
    browser_->box(FL_DOWN_BOX);
    browser_->format_char(0);  // entries are shown as they are, "@" included
    browser_->column_char('\t');
    columns_ = {0};
    ApplyColumns();
    // Not-changed callbacks too: the second click of a double click picks
    // the entry the first one selected.
    browser_->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    browser_->callback(OnCallback, this);
}

void FltkBrowser::OnCallback(Fl_Widget*, void* data) {
    auto* self = static_cast<FltkBrowser*>(data);
    int index = self->browser_->value() - 1;
    if (index < 0) return;
    if (Fl::event() == FL_RELEASE) {
        if (Fl::event_clicks() > 0) self->doubleClick_(index);
        return;
    }
    if (index != self->shownSelection_) self->pick_(index);
}

void FltkBrowser::ShowItems(const std::vector<ListItem>& items) {
    browser_->clear();
    // Marks take a column of their own before the texts, as wide as the
    // widest mark and a space.
    int markWidth = 0;
    fl_font(browser_->textfont(), browser_->textsize());
    for (const ListItem& item : items)
        if (!item.mark.empty()) markWidth = std::max(markWidth, static_cast<int>(fl_width(item.mark.c_str())));
    marked_ = markWidth > 0;
    for (const ListItem& item : items) browser_->add(marked_ ? (item.mark + '\t' + item.text).c_str() : item.text.c_str());
    if (marked_) markWidth += static_cast<int>(fl_width(' ')) * 2;
    if (markWidth != markWidth_) {
        markWidth_ = markWidth;
        ApplyColumns();
    }
    shownTop_ = 0;  // a filled browser starts at its top
    shownSelection_ = -1;
}

void FltkBrowser::ApplyColumns() {
    shownColumns_.clear();
    if (marked_) shownColumns_.push_back(markWidth_);
    shownColumns_.insert(shownColumns_.end(), columns_.begin(), columns_.end());
    browser_->column_widths(shownColumns_.data());
    browser_->redraw();
}

void FltkBrowser::ShowSelection(int index) {
    int line = index >= 0 && index < browser_->size() ? index + 1 : 0;
    shownSelection_ = line - 1;
    if (browser_->value() != line) browser_->value(line);
}

void FltkBrowser::ShowTopIndex(int index) {
    if (index == shownTop_) return;
    shownTop_ = index;
    if (index >= 0 && index < browser_->size()) browser_->topline(index + 1);
}

int FltkBrowser::WholeRowsHeight(int height) const {
    const int frame = Fl::box_dh(browser_->box());
    const int rows = static_cast<const TypingBrowser*>(browser_)->RowHeight();
    if (height <= frame + rows) return height;
    return frame + (height - frame) / rows * rows;
}

void FltkBrowser::ShowColumns(std::vector<int> widths) {
    widths.push_back(0);
    if (widths == columns_) return;
    columns_ = std::move(widths);
    ApplyColumns();
}

}  // namespace kq
