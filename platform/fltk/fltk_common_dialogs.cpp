/*
 * Runs modal file and colour dialogs and hands back the user's choice, or nothing on cancel. Open
 * and save requests share RunChooser, which turns the request's filters and paths into FLTK's
 * form, shows the native chooser and reads the path and filter back. The colour dialog is a window
 * built here: its callbacks share one ColorDialogState on the caller's stack, and hiding the
 * window ends the caller's wait loop.
 */
#include "platform/fltk/fltk_common_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Native_File_Chooser.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// Cuts the list at semicolons, trims spaces and drops empty parts: "*.mpq; *.w3x;" gives "*.mpq"
// and "*.w3x".
std::vector<std::string> SplitPatterns(std::string_view patterns) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view part = patterns.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

std::string FltkPattern(std::string_view patterns) {
    std::vector<std::string> parts;
    for (const std::string& part : SplitPatterns(patterns)) {
        // As a glob "*.*" would demand a dot in the name, so one such pattern turns the whole list
        // into "*".
        if (part == "*.*" || part == "*") return "*";
        parts.push_back(part);
    }
    if (parts.empty()) return "*";
    if (parts.size() == 1) return parts.front();
    std::string joined = "{";
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    return joined + "}";
}

std::optional<std::string> RunChooser(const FileDialogRequest& request, bool save) {
    Fl_Native_File_Chooser chooser(save                    ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                   : request.chooseFolder ? Fl_Native_File_Chooser::BROWSE_DIRECTORY
                                                          : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(request.title.c_str());
    std::string filters = FltkFilterText(request.filters);
    if (!filters.empty()) chooser.filter(filters.c_str());
    // The request counts filters from 1 and FLTK from 0, so 2 selects value 1; 0 or an index past
    // the list selects nothing here.
    if (request.filterIndex > 0 && request.filterIndex <= static_cast<int>(request.filters.size()))
        chooser.filter_value(request.filterIndex - 1);
    if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER);

    std::error_code error;
    std::string directory = LocalDialogPath(request.initialDirectory.empty() ? "." : request.initialDirectory);
    // The error_code overloads report a bad path instead of throwing; a directory that does not
    // exist is not passed on.
    std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    if (!error && std::filesystem::is_directory(absolute, error)) chooser.directory(absolute.c_str());
    std::string name = LocalDialogPath(request.fileName);
    if (!name.empty()) chooser.preset_file(name.c_str());

    // show() gives 1 for cancel and -1 for an error; both end as no choice, with chosenFilterIndex
    // left untouched.
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename()) return std::nullopt;
    std::string chosen = chooser.filename();
    if (request.chosenFilterIndex) *request.chosenFilterIndex = chooser.filter_value() + 1;
    // A name without an extension gets one from the model, by the filter chosen.
    return chosen;
}

}  // namespace

std::string FltkFilterText(const std::vector<std::pair<std::string, std::string>>& filters) {
    std::string text;
    for (const auto& [label, patterns] : filters) {
        if (!text.empty()) text += '\n';
        // FLTK shows the patterns after the label itself: a label that
        // names them already ("MPQ files (*.mpq)") would show them twice.
        std::string_view shown = label;
        // The last " (" is the one cut, so "Maps (old) (*.w3m)" becomes "Maps (old)"; a label not
        // ending in ")" stays whole.
        if (const std::size_t open = shown.rfind(" ("); open != std::string_view::npos && shown.ends_with(')'))
            shown = shown.substr(0, open);
        text += std::string(shown) + '\t' + FltkPattern(patterns);
    }
    return text;
}

std::string LocalDialogPath(std::string_view path) {
    std::string local(path);
    for (char& c : local)
        if (c == '\\') c = '/';
    return local;
}

std::optional<std::string> ChooseFileToOpen(const FileDialogRequest& request) { return RunChooser(request, false); }

std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request) { return RunChooser(request, true); }

namespace {

// FLTK's chooser keeps its mode box 55 pixels wide, too narrow for "byte"
// in the dialog font: the hue area gives up some of its width to the box
// and the number fields beside it.
void WidenModeBox(Fl_Color_Chooser& chooser, int extra) {
    const Fl_Widget* choice = nullptr;
    for (int i = 0; i < chooser.children(); ++i)
        if (dynamic_cast<const Fl_Choice*>(chooser.child(i))) choice = chooser.child(i);
    if (!choice) return;
    // Read before the loop moves the box itself, since the children after it are still compared
    // with the old column.
    const int column = choice->x();
    for (int i = 0; i < chooser.children(); ++i) {
        Fl_Widget& w = *chooser.child(i);
        // Children from the box's column on grow leftwards and keep their right edge. For the
        // dialog's chooser (x 10, width 225, extra 20) the limit in the next test is 155: a child
        // ending past it slides left by 20, one ending at or before it gets 20 narrower.
        if (w.x() >= column) w.resize(w.x() - extra, w.y(), w.w() + extra, w.h());
        else if (w.x() + w.w() > chooser.x() + chooser.w() - 60 - extra) w.resize(w.x() - extra, w.y(), w.w(), w.h());
        else w.resize(w.x(), w.y(), std::max(1, w.w() - extra), w.h());
    }
}

// Must outlive the window's callbacks, which get its address. Only OK sets chosen, so closing the
// window in another way counts as cancel.
struct ColorDialogState {
    Fl_Window* window = nullptr;
    Fl_Color_Chooser* chooser = nullptr;
    Fl_Box* chip = nullptr;
    bool chosen = false;
};

void ShowChosenColor(Fl_Widget*, void* data) {
    auto* state = static_cast<ColorDialogState*>(data);
    // The chooser's parts run from 0 to 1; adding 0.5 rounds to the nearest byte, so 0.5 becomes
    // 127.5 + 0.5 = 128.
    state->chip->color(fl_rgb_color(static_cast<uchar>(state->chooser->r() * 255 + 0.5),
                                    static_cast<uchar>(state->chooser->g() * 255 + 0.5),
                                    static_cast<uchar>(state->chooser->b() * 255 + 0.5)));
    state->chip->redraw();
}

void ColorOk(Fl_Widget*, void* data) {
    auto* state = static_cast<ColorDialogState*>(data);
    state->chosen = true;
    state->window->hide();
}

void ColorCancel(Fl_Widget*, void* data) { static_cast<ColorDialogState*>(data)->window->hide(); }

}  // namespace

std::optional<ColorRef> ChooseColorWithFltk(ColorRef initial) {
    const auto red = static_cast<uchar>(initial & 0xFF);
    const auto green = static_cast<uchar>((initial >> 8) & 0xFF);
    const auto blue = static_cast<uchar>((initial >> 16) & 0xFF);

    ColorDialogState state;
    // Declared before its child widgets, so they are destroyed first and leave the window while it
    // still exists.
    Fl_Double_Window window(245, 205, "Color");
    state.window = &window;
    Fl_Color_Chooser chooser(10, 10, 225, 115);
    state.chooser = &chooser;
    WidenModeBox(chooser, 20);
    chooser.rgb(red / 255.0, green / 255.0, blue / 255.0);
    chooser.mode(1);  // byte values, as the palette's entries are
    Fl_Box chip(10, 135, 225, 25);
    chip.box(FL_DOWN_BOX);
    state.chip = &chip;
    // Setting the colour from code runs no callback, so the chip is filled once by hand; the state
    // needs its chooser and chip pointers by now.
    ShowChosenColor(nullptr, &state);
    chooser.callback(ShowChosenColor, &state);
    Fl_Return_Button ok(10, 170, 110, 25, "OK");
    ok.callback(ColorOk, &state);
    Fl_Button cancel(125, 170, 110, 25, "Cancel");
    cancel.callback(ColorCancel, &state);
    window.end();
    window.callback(ColorCancel, &state);
    window.set_modal();
    window.show();
    while (window.shown()) Fl::wait();
    if (!state.chosen) return std::nullopt;
    // Rounds as the chip does, so a byte that went in as 128 / 255.0 comes out as 128 again.
    auto byte = [](double v) { return static_cast<ColorRef>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0)); };
    return byte(chooser.r()) | (byte(chooser.g()) << 8) | (byte(chooser.b()) << 16);
}

}  // namespace kq
