#include "platform/fltk/fltk_common_dialogs.h"

#include <filesystem>
#include <system_error>

#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Native_File_Chooser.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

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
    if (request.filterIndex > 0 && request.filterIndex <= static_cast<int>(request.filters.size()))
        chooser.filter_value(request.filterIndex - 1);
    if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER);

    std::error_code error;
    std::string directory = LocalDialogPath(request.initialDirectory.empty() ? "." : request.initialDirectory);
    std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    if (!error && std::filesystem::is_directory(absolute, error)) chooser.directory(absolute.c_str());
    std::string name = LocalDialogPath(request.fileName);
    if (!name.empty()) chooser.preset_file(name.c_str());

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

std::optional<ColorRef> ChooseColorWithFltk(ColorRef initial) {
    auto red = static_cast<uchar>(initial & 0xFF);
    auto green = static_cast<uchar>((initial >> 8) & 0xFF);
    auto blue = static_cast<uchar>((initial >> 16) & 0xFF);
    if (!fl_color_chooser("Color", red, green, blue, 1)) return std::nullopt;
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) | (static_cast<ColorRef>(blue) << 16);
}

}  // namespace kq
