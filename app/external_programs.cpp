#include "app/external_programs.h"

#include <cstdlib>
#include <optional>

#include "gamefiles/archive_set.h"
#include "gamefiles/locator.h"
#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/programs.h"
#include "platform/resources.h"
#include "platform/saved_file.h"
#include "platform/user_config.h"

namespace kq {

namespace {

constexpr const char* AllFilesSection = "*";
// The list view's small-icon list mode, as the template has it.
constexpr std::uint32_t ListMode = 0x0003;

// What "Edit run.ini" writes when there is no run.ini to start from.
constexpr std::string_view ExampleRunIni =
    "; run.ini: the tools Run > External Program offers for the selected file.\n"
    ";\n"
    "; Section [*] lists tools for every file; a section named after an\n"
    "; extension ([txt], [dc6], [pcx], ...) lists tools for such files only.\n"
    "; Each line is  Name shown = program , the program a full path or a name\n"
    "; found on the search path. It is started with the file (copied into the\n"
    "; mod folder first) as its one argument, in the file's folder.\n"
    ";\n"
    "; [*]\n"
    "; Hex editor = ghex\n"
    ";\n"
    "; [txt]\n"
    "; Text editor = gedit\n"
    "; Spreadsheet = libreoffice\n"
    ";\n"
    "; [pcx]\n"
    "; Image editor = gimp\n";

// getenv gives null for an unset variable, and a std::string cannot be built from null. Unset and
// empty both come back as an empty string, so callers cannot tell them apart.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void Notice(const std::string& text) { ShowMessage(text, "Notice", MessageIcon::Information); }

// Called anew for each listing and each run, with nothing kept here in between, so the chooser and
// the run that follows it each do their own load.
std::optional<IniFile> LoadRunIni(const ProgramPlaces& places) { return IniFile::Load(RunIniPath(places)); }

// The game path's local file below the working directory: the existing
// spelling when one matches without regard to case.
std::string LocalFileOf(std::string_view gamePath) {
    // When nothing on disk matches, the joined path is returned all the same, so a result does not
    // mean that the file exists.
    const std::string cwd = WorkingDirectory();
    const std::string relative = GamePathToRelative(gamePath);
    return ResolveExisting(cwd, relative).value_or(cwd + "/" + relative);
}

// The folder that holds a Wine prefix's drive_c, when the path lies inside one.
std::string WinePrefixOf(const std::string& folder) {
    // The slash added before the search lets a folder that is itself the drive_c match:
    // "/home/u/.wine/drive_c" is found at 13 and gives "/home/u/.wine". A match at 0 would leave
    // an empty prefix and is passed over.
    for (const char* marker : {"/drive_c/", "/dosdevices/"}) {
        const std::size_t at = (folder + "/").find(marker);
        if (at != std::string::npos && at > 0) return folder.substr(0, at);
    }
    return {};
}

}  // namespace

ProgramPlaces DefaultProgramPlaces() {
    ProgramPlaces places;
    // The executable's own folder wins when it holds a run.ini. Otherwise the share folder
    // replaces it, but only if a run.ini is there, and the help page and readme are then looked
    // for in the share folder too.
    places.programFolder = ExecutableFolder();
    // Installed, the program lives in bin/ and its files in share/korvane-quillet/.
    if (const std::string installed = places.programFolder + "/../share/korvane-quillet";
        !PathExists(places.programFolder + "/run.ini") && PathExists(installed + "/run.ini"))
        places.programFolder = installed;
    // Left empty when there is no configuration folder; RunIniPath and EditRunIni take empty to
    // mean that only the program folder's run.ini counts.
    if (const std::string config = UserConfigFolder(); !config.empty()) places.userRunIni = config + "/run.ini";
    return places;
}

// The two files are not merged: once the user's run.ini exists, it hides the one beside the
// program entirely. Existence is tested at each call, so a file just made by EditRunIni takes over
// without a restart.
std::string RunIniPath(const ProgramPlaces& places) {
    if (!places.userRunIni.empty() && PathExists(places.userRunIni)) return places.userRunIni;
    return places.programFolder + "/run.ini";
}

// "data\armor.txt" gives "txt", and "readme" gives "eadme". The empty path is handled apart
// because substr(1) on it would throw.
std::string ToolSection(std::string_view gamePath) {
    const std::size_t dot = gamePath.rfind('.');
    if (dot != std::string_view::npos) return std::string(gamePath.substr(dot + 1));
    return gamePath.empty() ? std::string() : std::string(gamePath.substr(1));
}

std::vector<std::string> ToolNamesFor(const ProgramPlaces& places, std::string_view gamePath) {
    std::vector<std::string> names;
    if (const std::optional<IniFile> ini = LoadRunIni(places)) {
        // The general tools go in first. ToolListControl::Fill turns the order round, so the tools
        // for the file's own extension end up above them.
        names = ini->KeyNames(AllFilesSection);
        for (std::string& name : ini->KeyNames(ToolSection(gamePath))) names.push_back(std::move(name));
    }
    // Keeps the result from ever being empty, so the chooser has a line to show. If the user picks
    // this line, RunExternalProgram looks it up like any other name and returns 0 when no section
    // has it.
    if (names.empty()) names.emplace_back(NoToolsDefined);
    return names;
}

void ChooseExternalProgram(Window* owner, const ProgramPlaces& places, std::string_view gamePath, int sourceSlot) {
    if (gamePath.empty()) return;
    // names and chosen are declared before the dialog so that they are destroyed after it; the
    // dialog keeps references to both.
    const std::vector<std::string> names = ToolNamesFor(places, gamePath);
    std::string chosen;
    RunProgramDialog dialog(owner, names, chosen);
    const int result = dialog.DoModal();
    // The result alone is not enough: OnOK leaves chosen empty when the list yields no item.
    if (result != DialogEndCancel && !chosen.empty()) RunExternalProgram(places, chosen, gamePath, sourceSlot);
}

int RunExternalProgram(const ProgramPlaces& places, std::string_view toolName, std::string_view gamePath,
                       int sourceSlot) {
    const std::optional<IniFile> ini = LoadRunIni(places);
    if (!ini) return 0;
    // The extension's section is asked first, so its entry overrides one of the same name in [*].
    // An empty value counts as absent: "Editor =" under [txt] falls back to the Editor of [*].
    std::optional<std::string> value = ini->Value(ToolSection(gamePath), toolName);
    if (!value || value->empty()) value = ini->Value(AllFilesSection, toolName);
    if (!value || value->empty()) return 0;

    // Looked up before anything is extracted, so a missing program leaves no new file in the mod
    // folder. The whole value is taken as the program; no arguments are split off here.
    const std::optional<std::string> program = FindProgram(*value);
    if (!program) {
        Notice("Cannot find " + *value + " ");
        return 0;
    }

    // A file from the local slot needs no extraction. For the others the user decides when a local
    // copy exists: Yes keeps it, No extracts from the archive, and Cancel stops before anything is
    // started.
    if (sourceSlot != LocalSlot) {
        const std::string relative = GamePathToRelative(gamePath);
        if (ResolveExisting(WorkingDirectory(), relative)) {
            const MessageResult answer = ShowMessage("Local file exists, do you want to use it ?", "Notice",
                                                     MessageIcon::Information, MessageButtons::YesNoCancel);
            if (answer == MessageResult::Cancel) return 0;
            if (answer == MessageResult::No) ExtractGameFile(gamePath, sourceSlot);
        } else {
            ExtractGameFile(gamePath, sourceSlot);
        }
    }

    // The file name is the one argument, whatever characters it holds; the
    // tool starts in the file's folder.
    const std::string local = LocalFileOf(gamePath);
    // The path was resolved after the extraction, so a file just written is found under its
    // spelling on disk. "/mods/data/x.txt" splits into the folder "/mods/data" and the name
    // "x.txt"; a slash at 0 would cut the folder to nothing, hence the explicit "/".
    const std::size_t slash = local.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : local.substr(0, slash);
    // A name starting with '-' would be taken for an option by most tools.
    const std::string name = (local[slash + 1] == '-' ? "./" : "") + local.substr(slash + 1);
    // A failed start still returns 1: the user has been told, and a local copy may already have
    // been made.
    if (!StartProgram({*program, {name}, folder, {}}).started) Notice("Error executing " + *program + " ");
    return 1;
}

void RunGame(const std::string& installPath) {
    const std::string wineName = Environment("WINE").empty() ? std::string("wine") : Environment("WINE");
    const std::optional<std::string> wine = FindProgram(wineName);
    if (!wine) {
        Notice("Cannot start the game: Wine (" + wineName +
               ") is not installed or not on the search path.\nInstall Wine, or set WINE to the Wine program to use.");
        return;
    }
    // The search finds the file whatever the case of its name, such as "Game.exe". The plain
    // joined path is the fallback, and it gives the notice below a name to show.
    const std::string game = ResolveExisting(installPath, "game.exe").value_or(installPath + "/game.exe");
    if (!PathExists(game)) {
        Notice("Cannot find " + game + " ");
        return;
    }
    // The game starts in the working directory, the one LocalFileOf uses for local copies, and not
    // in installPath, so game.exe is passed with its path.
    ProgramLaunch launch{*wine, {game, "-direct", "-txt", "-w"}, WorkingDirectory(), {}};
    // The game runs in the prefix its folder was found in: a folder mapped
    // from Wine's registry lies in the prefix's dosdevices, one named by
    // QUILLET_GAME_DIR may lie in a drive_c; elsewhere WINEPREFIX stays as
    // it is.
    if (const std::string prefix = WinePrefixOf(installPath); !prefix.empty())
        launch.environment.emplace_back("WINEPREFIX", prefix);
    if (!StartProgram(launch).started) Notice("Error executing " + *wine + " ");
}

namespace {

// Hands the path to the desktop; false when it is not there, after
// saying so when the opener is what is missing (the caption of the
// command's own message).
bool OpenOrSayWhy(const std::string& path, const char* caption) {
    const DesktopOpen outcome = OpenWithDesktop(path);
    if (outcome == DesktopOpen::Opened) return true;
    if (outcome == DesktopOpen::Missing) return false;
    ShowMessage(DesktopOpenProblem(outcome, path), caption, MessageIcon::Information);
    return true;
}

}  // namespace

void ExploreFolder(std::string_view selected) {
    const std::string path = selected.empty() ? LocalFileOf(".\\") : LocalFileOf(selected);
    // Cut after the last separator before the file name: the folder, with
    // its trailing slash.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!IsDirectory(folder) || !OpenOrSayWhy(folder, "Notice"))
        ShowMessage("Path not found\nUse Save to local\nthen you can explore it.", "Notice");
}

void OpenHelpContents(const ProgramPlaces& places) {
    if (!OpenOrSayWhy(places.programFolder + "/Help/KorvaneHelp.htm", "Korvane Quillet Help"))
        ShowMessage("Can't find KorvaneHelp.htm", "Korvane Quillet Help", MessageIcon::Information);
}

void OpenReadme(const ProgramPlaces& places) {
    if (!OpenOrSayWhy(places.programFolder + "/ReadMe1st.txt", "Readme"))
        ShowMessage("Can't find ReadMe1st.txt", "Readme", MessageIcon::Information);
}

void EditRunIni(const ProgramPlaces& places) {
    std::string path = places.userRunIni.empty() ? places.programFolder + "/run.ini" : places.userRunIni;
    if (!PathExists(path)) {
        // The user's own copy, from the one beside the program when there is one.
        std::string text(ExampleRunIni);
        const std::string shipped = places.programFolder + "/run.ini";
        if (std::optional<InputFile> file = InputFile::Open(shipped)) {
            if (const auto size = file->Size()) {
                std::string read(static_cast<std::size_t>(*size), '\0');
                read.resize(file->Read(std::span(reinterpret_cast<std::uint8_t*>(read.data()), read.size())));
                text = std::move(read);
            }
        }
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) MakeDirectories(path.substr(0, slash));
        SaveFileReplacing(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    if (!OpenOrSayWhy(path, "Edit run.ini"))
        ShowMessage("Can't open run.ini (" + path + ")", "Edit run.ini", MessageIcon::Information);
}

// --- the chooser -----------------------------------------------------------------

ToolListControl::ToolListControl(Window* parent_, int id_, const std::vector<std::string>& names_)
    : ListViewControl(parent_, id_), names(names_) {}

void ToolListControl::Fill() {
    DeleteAllItems();
    if (!hwnd) return;
    // The loop variable must stay a reference: its address becomes the item's data and OnOK reads
    // through it later, so the address of a copy would dangle.
    for (const std::string& name : names) ListViewInsertItem(hwnd, 0, name, reinterpret_cast<LParam>(&name));
}

void RegisterRunProgramTemplate() {
    // Each RunProgramDialog calls this from its constructor, so only the first call registers the
    // template.
    if (FindDialogTemplate(RunProgramTemplate)) return;
    DialogTemplate d;
    d.id = RunProgramTemplate;
    d.caption = "Run External Program";
    d.width = 233;
    d.height = 127;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // The four numbers after each text are x, y, width and height within the 233 by 127 dialog:
    // the list covers y 7 to 100, and the buttons 106 to 120.
    d.controls = {
        {IDOK, ButtonClass, "OK", 58, 106, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {IDCANCEL, ButtonClass, "Cancel", 124, 106, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {ToolListId, ListViewClass, "", 7, 7, 218, 93, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ListMode, 0},
    };
    RegisterDialogTemplate(d);
}

RunProgramDialog::RunProgramDialog(Window* parent_, const std::vector<std::string>& names_, std::string& chosen_)
    : DialogWindow(parent_, RunProgramTemplate, "Run External Program"), names(names_), chosen(chosen_) {
    RegisterRunProgramTemplate();
}

// Does nothing after WM_DESTROY, which has already deleted the list and set the pointer to null;
// it matters for a dialog that ends without that message.
RunProgramDialog::~RunProgramDialog() { delete toolList; }

void RunProgramDialog::OnInitDialog() {
    delete toolList;
    toolList = new ToolListControl(this, ToolListId, names);
    if (!toolList) return;
    toolList->Fill();
    // The first tool is chosen and the list has the keyboard, so that
    // Return runs it and the arrow keys move from it.
    if (const Hwnd list = toolList->hwnd; list && ListViewGetItemCount(list) > 0) {
        ListViewSetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetFocus(list);
    }
}

void RunProgramDialog::OnOK() {
    // Cleared first, so that OK without a usable item reads as no choice. The name is copied, and
    // so stays valid after the list is gone.
    chosen.clear();
    if (!toolList) return;
    if (const auto* name = reinterpret_cast<const std::string*>(toolList->GetSelectedData())) chosen = *name;
}

LResult RunProgramDialog::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    // A control's notices arrive at its parent, so they are handed on to the wrapper of the
    // control that sent them. The base class still sees the message afterwards.
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
        if (DialogControl* wrapper = WrapperOf(header->hwndFrom)) wrapper->OnNotify(*header);
    }
    if (message == WM_DESTROY) {
        delete toolList;
        toolList = nullptr;
    }
    return DialogWindow::DialogProc(message, wParam, lParam);
}

}  // namespace kq
