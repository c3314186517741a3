#pragma once
// Handing the selected game file to the user's own tools (listed in
// run.ini), starting the game through Wine on the mod folder, opening the
// file's folder in the file manager, and opening the help page, the readme
// and run.ini with the desktop's handlers.
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_control.h"
#include "ui/dialog_window.h"

namespace kq {

class Window;

inline constexpr int RunProgramTemplate = 104;
inline constexpr int ToolListId = 1053;
inline constexpr const char* NoToolsDefined = "None defined. Edit run.ini to add the tools you want to run.";

// Where the program's own files are: run.ini, ReadMe1st.txt and
// Help/KorvaneHelp.htm beside the executable, and the user's own run.ini
// in $XDG_CONFIG_HOME/korvane-quillet (default ~/.config/korvane-quillet).
struct ProgramPlaces {
    std::string programFolder;
    std::string userRunIni;
};
ProgramPlaces DefaultProgramPlaces();

// The run.ini that is read: the user's when it exists, else the one beside
// the program (which need not exist).
std::string RunIniPath(const ProgramPlaces& places);

// The text after the last full stop of the game path; for a path without
// one, the path without its first character.
std::string ToolSection(std::string_view gamePath);

// The names offered for the file: section "*", then the extension's
// section; the "None defined" entry when both are empty.
std::vector<std::string> ToolNamesFor(const ProgramPlaces& places, std::string_view gamePath);

// Shows the chooser and runs the chosen tool on the file. Nothing for an
// empty path.
void ChooseExternalProgram(Window* owner, const ProgramPlaces& places, std::string_view gamePath, int sourceSlot);

// 1 when the tool was started or tried, 0 when not (no such tool, the
// program not found, the local-file question cancelled).
int RunExternalProgram(const ProgramPlaces& places, std::string_view toolName, std::string_view gamePath,
                       int sourceSlot);

// The game's game.exe with "-direct -txt -w", through Wine ($WINE, else
// "wine" on the search path) with the Wine prefix the game folder lies in,
// in the working directory (the mod folder).
void RunGame(const std::string& installPath);

// The selected file's folder (".\" without a selection) in the file manager.
void ExploreFolder(std::string_view selected);

void OpenHelpContents(const ProgramPlaces& places);
void OpenReadme(const ProgramPlaces& places);
// Opens the user's run.ini, making it first from the one beside the program
// (or from a commented example) when it does not exist.
void EditRunIni(const ProgramPlaces& places);

// The list of tools: every name inserted at the top, so the list shows them
// in reverse order; an item's data points at its name.
class ToolListControl : public ListViewControl {
public:
    ToolListControl(Window* parent, int id, const std::vector<std::string>& names);
    void Fill() override;

    const std::vector<std::string>& names;
};

// "Run External Program" (template 104): the tool list, OK and Cancel.
class RunProgramDialog : public DialogWindow {
public:
    RunProgramDialog(Window* parent, const std::vector<std::string>& names, std::string& chosen);
    ~RunProgramDialog() override;

    void OnInitDialog() override;
    void OnOK() override;
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override;

    ToolListControl* toolList = nullptr;
    const std::vector<std::string>& names;
    std::string& chosen;
};

void RegisterRunProgramTemplate();

}  // namespace kq
