// Run, Help and the file list's double click with the real main window:
// tools from run.ini started without a shell on the file (extracted into the
// mod folder first), the game through a fake Wine, and the help page, the
// readme, run.ini and the file's folder handed to a fake xdg-open. Each fake
// program is a small script that records its arguments, its working
// directory and WINEPREFIX.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/external_programs.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

// What a fake program recorded: one line per argument, then its working
// directory and WINEPREFIX.
struct Record {
    // What the script gets as "$@", so the program's own name is not among them.
    std::vector<std::string> arguments;
    std::string directory;
    std::string winePrefix;
};

class ExternalProgramsTest : public MainWindowTest {
protected:
    void SetUp() override {
        // First, because the base class makes the `window` that the next line changes.
        MainWindowTest::SetUp();
        // Both places lie in temporary folders, so neither an installed run.ini nor the user's own
        // is read or written.
        window->programPlaces = {programFolder_.path(), config_.path("korvane-quillet/run.ini")};
    }

    // A script at bin/NAME that records what it was started with in
    // records/NAME (written whole, then renamed, so it appears complete).
    std::string FakeProgram(const std::string& name, int exitCode = 0) {
        const std::string record = tools_.path("records/" + name);
        // Made before the script runs, since a shell redirection creates a file but not its
        // folder.
        fs::create_directories(tools_.path("records"));
        // "$@" in quotes keeps each argument whole, spaces included. The record's path stands
        // between single quotes, so it must not contain one itself.
        const std::string script =
            "#!/bin/sh\n"
            "{ for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
            "  printf 'cwd:%s\\n' \"$(pwd)\"\n"
            "  printf 'prefix:%s\\n' \"$WINEPREFIX\"; } > '" +
            record +
            ".part'\n"
            "mv '" +
            record + ".part' '" + record +
            "'\n"
            "exit " +
            std::to_string(exitCode) + "\n";
        // `bin` comes first on the test's PATH, so run.ini can give just the name.
        const std::string path = tools_.path("bin/" + name);
        WriteFile(path, std::string_view(script));
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Waits (up to 10 s) for the fake program's record.
    std::optional<Record> Recorded(const std::string& name) {
        const std::string path = tools_.path("records/" + name);
        // The tool runs as a process of its own, so its record is polled for: 1000 rounds of 10 ms
        // make the 10 seconds.
        for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Running out of time gives an empty result, which the callers' ASSERT_TRUE turns into a
        // failure.
        if (!fs::exists(path)) return std::nullopt;
        Record record;
        std::string text = ReadFileText(path);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            // On a last line without a newline `end` is npos; the length is then far too large and
            // substr cuts it at the end of the text.
            const std::string line = text.substr(start, end - start);
            // The prefix keeps the kinds apart: an argument "cwd:x" is written as "arg:cwd:x" and
            // still counts as an argument. The numbers cut off are the prefixes' lengths, 4, 4 and
            // 7.
            if (line.starts_with("arg:"))
                record.arguments.push_back(line.substr(4));
            else if (line.starts_with("cwd:"))
                record.directory = line.substr(4);
            else if (line.starts_with("prefix:"))
                record.winePrefix = line.substr(7);
            // Without a newline the position jumps to the end, because npos + 1 would wrap to 0
            // and start over.
            start = end == std::string::npos ? text.size() : end + 1;
        }
        // Removed once read, so the next call for the same program waits for a new run and cannot
        // find the old record.
        fs::remove(path);
        return record;
    }
    bool NothingRecorded(const std::string& name) {
        // That something does not happen cannot be waited for, so a program gets 300 ms to show
        // itself, and each call takes that long.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return !fs::exists(tools_.path("records/" + name));
    }

    // Writes the copy beside the program; the user's copy in `config_` stays absent until a test
    // has it made.
    void WriteRunIni(const std::string& text) { WriteFile(programFolder_.path("run.ini"), std::string_view(text)); }

    // Runs the chooser for the selected file (the menu command, or what
    // `trigger` does); `act` gets the dialog while it is shown. The names
    // the list showed, top first.
    std::vector<std::string> Choose(int command, const std::function<void(Hwnd)>& act,
                                    const std::function<void()>& trigger = {}) {
        std::vector<std::string> shown;
        // Queued before the command is sent: the chooser holds the command until it closes, so
        // only an idle action can reach it.
        hw.Backend().WhenIdle([&] {
            const Hwnd dialog = FindDialogByTemplate(RunProgramTemplate);
            ASSERT_NE(dialog, 0u);
            EXPECT_EQ(GetWindowText(dialog), "Run External Program");
            const Hwnd list = GetDlgItem(dialog, ToolListId);
            // Read before `act`, which closes the dialog and takes the list with it.
            for (int i = 0; i < ListViewGetItemCount(list); ++i) shown.push_back(ListViewGetItemText(list, i));
            act(dialog);
        });
        // An empty function tests false, and then the menu command opens the chooser.
        if (trigger)
            trigger();
        else
            Command(command);
        return shown;
    }
    static void Pick(Hwnd dialog, int index) {
        InputListViewSelect(GetDlgItem(dialog, ToolListId), index);
        InputClick(GetDlgItem(dialog, IDOK));
    }

    // A tool reports its folder as `pwd` prints it, so links in the temporary path are resolved
    // before comparing.
    std::string LocalFolder() const { return fs::canonical(localFolder_.path()).string(); }

    TempDir programFolder_;
    TempDir config_;
    TempDir tools_;
    // The fakes' folder stands first so that they win over installed programs; the system folders
    // stay because the scripts call `mv`. It uses `tools_`, so it must be declared after it.
    ScopedEnv path_{"PATH", tools_.path("bin") + ":/usr/bin:/bin"};
};

TEST_F(ExternalProgramsTest, TheChooserOffersAllFilesToolsAndTheExtensionsInReverseOrder) {
    FakeProgram("hexedit");
    FakeProgram("spriteedit");
    FakeProgram("texteditor");
    // The section names differ in case on purpose: [DC6] must match a file ending in .dc6. "Paint
    // = x" names no real program, as only its name is listed.
    WriteRunIni("; tools\n[*]\nHex = hexedit\nText = texteditor\n[DC6]\nSprites = spriteedit\n[pcx]\nPaint = x\n");
    SelectFile(HeroSprite);
    // The list shows the last tool on top: the order Hex, Text, Sprites is turned round.
    EXPECT_EQ(Choose(CmdExternalProgram, [](Hwnd d) { InputClick(GetDlgItem(d, IDCANCEL)); }),
              (std::vector<std::string>{"Sprites", "Text", "Hex"}));
    // Without the dialog the order is the plain one: the [*] tools first, then the extension's. A
    // .dat file, with no section, gets only the first two.
    EXPECT_EQ(ToolNamesFor(window->programPlaces, "data\\x.pcx"), (std::vector<std::string>{"Hex", "Text", "Paint"}));
    EXPECT_EQ(ToolNamesFor(window->programPlaces, "data\\x.dat"), (std::vector<std::string>{"Hex", "Text"}));
    EXPECT_TRUE(NothingRecorded("hexedit"));

    // The extension's section wins for a name both have.
    WriteRunIni("[*]\nEdit = hexedit\n[dc6]\nEdit = spriteedit\n");
    Choose(CmdExternalProgram, [](Hwnd d) { Pick(d, 0); });
    // Both sections have "Edit", so the program that ran tells which was used. The chooser picked
    // up the rewritten run.ini without a restart.
    auto record = Recorded("spriteedit");
    ASSERT_TRUE(record);
    // Only the file's name, because the tool is started in the file's own folder.
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"hero.dc6"}));
    EXPECT_EQ(record->directory, LocalFolder() + "/data/global/chars");
    // The file was extracted into the mod folder first, as the archive has it.
    EXPECT_EQ(ReadFileBytes(localFolder_.path("data/global/chars/hero.dc6")),
              *StormReadFile(game_.path("d2char.mpq"), HeroSprite));
    EXPECT_TRUE(NothingRecorded("hexedit"));
}

TEST_F(ExternalProgramsTest, OkWithNothingSelectedOrCancelRunsNothingAndNoToolsSaysSo) {
    FakeProgram("hexedit");
    WriteRunIni("[*]\nHex = hexedit\n");
    SelectFile(WalkerSprite);
    // The chooser starts with its first tool selected: taken away, OK has nothing.
    Choose(CmdExternalProgram, [](Hwnd d) {
        ListViewSetItemState(GetDlgItem(d, ToolListId), 0, 0, LVIS_SELECTED);
        InputClick(GetDlgItem(d, IDOK));
    });
    Choose(CmdExternalProgram, [](Hwnd d) { InputClose(d); });
    EXPECT_TRUE(NothingRecorded("hexedit"));

    WriteRunIni("; nothing yet\n");
    EXPECT_EQ(Choose(CmdExternalProgram, [](Hwnd d) { Pick(d, 0); }), (std::vector<std::string>{NoToolsDefined}));
    EXPECT_TRUE(hw.Boxes().Shown().empty());

    // A name without a value does nothing; a program not on the path says so.
    WriteRunIni("[*]\nEmpty =\nGone = no-such-tool-here\n");
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Empty", WalkerSprite, CharSlot), 0);
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Gone", WalkerSprite, CharSlot), 0);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Cannot find no-such-tool-here "}));
}

// From the keyboard: the chooser opens on its first tool (the list's top)
// with the list focused, and Return runs that tool.
TEST_F(ExternalProgramsTest, ReturnInTheChooserRunsItsFirstTool) {
    FakeProgram("hexedit");
    FakeProgram("texteditor");
    WriteRunIni("[*]\nHex = hexedit\nText = texteditor\n");
    SelectFile(WalkerSprite);
    const auto shown = Choose(CmdExternalProgram, [](Hwnd d) {
        const Hwnd list = GetDlgItem(d, ToolListId);
        EXPECT_EQ(ListViewGetNextItem(list, -1, LVNI_SELECTED), 0);
        EXPECT_EQ(GetFocus(), list);
        InputKey(list, VK_RETURN, true);
        InputKey(list, VK_RETURN, false);
    });
    ASSERT_EQ(shown, (std::vector<std::string>{"Text", "Hex"}));
    const auto record = Recorded("texteditor");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"walker.dc6"}));
    EXPECT_TRUE(NothingRecorded("hexedit"));
}

TEST_F(ExternalProgramsTest, ADoubleClickOpensTheChooserForTheClickedName) {
    FakeProgram("hexedit");
    WriteRunIni("[*]\nHex = hexedit\n");
    // The 0 is not used, since a trigger is given in place of a menu command.
    Choose(
        0, [](Hwnd d) { Pick(d, 0); },
        [&] {
            // The row is looked up by name, so the test does not depend on the list's order. Pump
            // then delivers the click, and the chooser opens from there.
            hw.DoubleClick(main, FileListId, ListFindString(Control(FileListId), -1, WalkerSprite));
            Pump();
        });
    // No test step selected the file beforehand, so the double click itself did.
    EXPECT_EQ(SelectedFile(), WalkerSprite);
    auto record = Recorded("hexedit");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"walker.dc6"}));
}

TEST_F(ExternalProgramsTest, TheLocalFileQuestionUsesKeepsOrReplacesTheLocalCopy) {
    FakeProgram("hexedit");
    WriteRunIni("[*]\nHex = hexedit\n");
    const std::string local = localFolder_.path("data/global/chars/hero.dc6");
    // The archive's own bytes, to tell an extracted copy from the edited one.
    const std::vector<std::uint8_t> archived = *StormReadFile(game_.path("d2char.mpq"), HeroSprite);

    // Yes: the local copy as it is.
    WriteFile(local, std::string_view("edited"));
    // The answer is queued before the call, because the question is asked and answered inside it.
    hw.Boxes().QueueAnswer(MessageResult::Yes);
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", HeroSprite, CharSlot), 1);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].text, "Local file exists, do you want to use it ?");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
    EXPECT_EQ(hw.Boxes().Shown()[0].buttons, MessageButtons::YesNoCancel);
    // Also clears the record, so that the Cancel case below cannot find this run's.
    ASSERT_TRUE(Recorded("hexedit"));
    EXPECT_EQ(ReadFileText(local), "edited");

    // Cancel: nothing runs.
    hw.Boxes().Clear();
    hw.Boxes().QueueAnswer(MessageResult::Cancel);
    // Cancel stops the whole command: zero is returned and the local copy keeps its edit.
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", HeroSprite, CharSlot), 0);
    EXPECT_TRUE(NothingRecorded("hexedit"));
    EXPECT_EQ(ReadFileText(local), "edited");

    // No: extracted again over it.
    hw.Boxes().QueueAnswer(MessageResult::No);
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", HeroSprite, CharSlot), 1);
    ASSERT_TRUE(Recorded("hexedit"));
    // The edit is gone: No means that the archive's file is written over the local one.
    EXPECT_EQ(ReadFileBytes(local), archived);

    // The local source: no question, no extraction.
    hw.Boxes().Clear();
    WriteFile(local, std::string_view("mine"));
    // With LocalSlot the file already is the local one, so there is nothing to ask or extract, and
    // "mine" must survive.
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", HeroSprite, LocalSlot), 1);
    ASSERT_TRUE(Recorded("hexedit"));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_EQ(ReadFileText(local), "mine");
}

TEST_F(ExternalProgramsTest, ATableStartsInItsFolderWithItsNameAsTheParameter) {
    FakeProgram("tabled");
    // A full path as the value, where the other tests use a bare name found on PATH; the tool's
    // name has a space in it.
    WriteRunIni("[txt]\nTable editor = " + tools_.path("bin/tabled") + "\n");
    WriteFile(localFolder_.path("data/global/excel/lvlprest.txt"), std::string_view("Name\tDef\n"));
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Table editor", "data\\global\\excel\\lvlprest.txt", LocalSlot),
              1);
    auto record = Recorded("tabled");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"lvlprest.txt"}));
    EXPECT_EQ(record->directory, LocalFolder() + "/data/global/excel");
}

TEST_F(ExternalProgramsTest, ANameFullOfShellCharactersReachesTheToolAsOneArgumentAndNoShellRuns) {
    FakeProgram("hexedit");
    WriteRunIni("[*]\nHex = hexedit\n");
    // Holds both kinds of quote, a semicolon, an ampersand and two command substitutions. If a
    // shell read it, the `touch` commands would leave files behind.
    const std::string name = "it's \"odd\"; $(touch made-by-dollar) `touch made-by-backquote` & more.dat";
    const std::string gamePath = "data\\odd folder\\" + name;
    WriteFile(localFolder_.path("data/odd folder/" + name), std::string_view("x"));
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", gamePath, LocalSlot), 1);
    auto record = Recorded("hexedit");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{name}));
    EXPECT_EQ(record->directory, LocalFolder() + "/data/odd folder");
    // Looks in the tool's working folder and in the mod folder itself, the two places where such a
    // file could turn up.
    for (const char* made : {"made-by-dollar", "made-by-backquote"}) {
        EXPECT_FALSE(fs::exists(localFolder_.path("data/odd folder/") + made)) << made;
        EXPECT_FALSE(fs::exists(localFolder_.path(made))) << made;
    }
}

TEST_F(ExternalProgramsTest, ANameStartingWithADashReachesTheToolAsAPathNotAnOption) {
    FakeProgram("hexedit");
    WriteRunIni("[*]\nHex = hexedit\n");
    WriteFile(localFolder_.path("data/-rf.dat"), std::string_view("x"));
    EXPECT_EQ(RunExternalProgram(window->programPlaces, "Hex", "data\\-rf.dat", LocalSlot), 1);
    auto record = Recorded("hexedit");
    ASSERT_TRUE(record);
    // A leading dash would look like an option to the tool, so "./" is put before it. Other names
    // go unchanged, as "hero.dc6" does above.
    EXPECT_EQ(record->arguments, (std::vector<std::string>{"./-rf.dat"}));
    EXPECT_EQ(record->directory, LocalFolder() + "/data");
}

TEST_F(ExternalProgramsTest, TheGameRunsThroughWineInItsPrefixOnTheModFolder) {
    // A game folder inside a Wine prefix's drive_c.
    TempDir prefix;
    // The folder that contains drive_c is the prefix, and the game's start has to work that out
    // from this path alone.
    const std::string gameFolder = prefix.path("drive_c/Program Files/Diablo II");
    // Its contents do not matter, because the fake Wine only records the path.
    WriteFile(gameFolder + "/Game.exe", std::string_view("MZ"));
    const std::string wine = FakeProgram("fakewine");
    {
        // Names the Wine program by its full path. The braces drop it again before the menu
        // command, which must find "wine" on PATH.
        ScopedEnv wineVariable("WINE", wine);
        RunGame(gameFolder);
    }
    auto record = Recorded("fakewine");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{gameFolder + "/Game.exe", "-direct", "-txt", "-w"}));
    EXPECT_EQ(record->winePrefix, prefix.path());
    // The game starts in the mod folder, not in its own, while the program's path stays absolute.
    EXPECT_EQ(record->directory, LocalFolder());
    EXPECT_TRUE(hw.Boxes().Shown().empty());

    // From the menu, "wine" on the search path; the fixture's game folder is
    // in no prefix, so WINEPREFIX stays as the environment has it.
    FakeProgram("wine");
    WriteFile(game_.path("game.exe"), std::string_view("MZ"));
    Command(CmdRunGame);
    record = Recorded("wine");
    ASSERT_TRUE(record);
    // The game's path and the same three switches as before; here the file is spelled game.exe and
    // is found all the same.
    EXPECT_EQ(record->arguments.size(), 4u);
    EXPECT_EQ(record->winePrefix, emptyPrefix_.path());

    // Without Wine, a message says so.
    fs::remove(tools_.path("bin/wine"));
    // Leaves out the system folders too, so that a Wine installed on the machine is not found
    // instead.
    ScopedEnv noWine("PATH", tools_.path("bin"));
    Command(CmdRunGame);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_NE(hw.Boxes().Shown()[0].text.find("Wine (wine) is not installed"), std::string::npos);
}

TEST_F(ExternalProgramsTest, HelpReadmeRunIniAndTheFoldersGoToTheDesktopsHandler) {
    FakeProgram("xdg-open");
    WriteFile(programFolder_.path("Help/KorvaneHelp.htm"), std::string_view("<html></html>"));
    WriteFile(programFolder_.path("ReadMe1st.txt"), std::string_view("read me"));

    Key(VK_F1, true);
    Key(VK_F1, false);
    auto record = Recorded("xdg-open");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{programFolder_.path("Help/KorvaneHelp.htm")}));
    Command(CmdViewReadme);
    record = Recorded("xdg-open");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{programFolder_.path("ReadMe1st.txt")}));

    // Edit run.ini makes the user's copy from the one beside the program.
    WriteRunIni("; the shipped example\n");
    // Only the shipped copy exists at this point, so the command has to make the user's before it
    // can open it.
    Command(CmdEditRunIni);
    record = Recorded("xdg-open");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{config_.path("korvane-quillet/run.ini")}));
    EXPECT_EQ(ReadFileText(config_.path("korvane-quillet/run.ini")), "; the shipped example\n");
    // From now on the user's copy is the one in force, although the shipped one is still there.
    EXPECT_EQ(RunIniPath(window->programPlaces), config_.path("korvane-quillet/run.ini"));

    // Explorer: the selected file's folder, once the file is in the mod folder.
    SelectFile(HeroSprite);
    Command(CmdExplore);
    // The file's folder is not in the mod folder yet, so a message comes up and no handler is
    // started.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Path not found\nUse Save to local\nthen you can explore it."}));
    hw.Boxes().Clear();
    // Only the folder is made, without the file: that is already enough for the command to open
    // it.
    fs::create_directories(localFolder_.path("data/global/chars"));
    Command(CmdExplore);
    record = Recorded("xdg-open");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, (std::vector<std::string>{LocalFolder() + "/data/global/chars/"}));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(ExternalProgramsTest, WithoutTheFilesOrXdgOpenEachCommandSaysWhatIsMissing) {
    FakeProgram("xdg-open");
    Command(CmdHelpContents);
    Command(CmdViewReadme);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Can't find KorvaneHelp.htm", "Can't find ReadMe1st.txt"}));
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Korvane Quillet Help");
    EXPECT_EQ(hw.Boxes().Shown()[1].caption, "Readme");

    // The files are there but xdg-open is not.
    hw.Boxes().Clear();
    WriteFile(programFolder_.path("Help/KorvaneHelp.htm"), std::string_view("<html></html>"));
    WriteFile(programFolder_.path("ReadMe1st.txt"), std::string_view("read me"));
    fs::remove(tools_.path("bin/xdg-open"));
    ScopedEnv noOpener("PATH", tools_.path("bin"));
    Command(CmdHelpContents);
    Command(CmdViewReadme);
    Command(CmdEditRunIni);
    Command(CmdExplore);
    // Each names what it could not open and that the opener is missing.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{
                                "cannot open " + programFolder_.path("Help/KorvaneHelp.htm") +
                                    " : xdg-open is not installed",
                                "cannot open " + programFolder_.path("ReadMe1st.txt") + " : xdg-open is not installed",
                                "cannot open " + config_.path("korvane-quillet/run.ini") +
                                    " : xdg-open is not installed",
                                "Path not found\nUse Save to local\nthen you can explore it.",
                            }));
    const std::vector<MessageBoxRequest> boxes = hw.Boxes().Shown();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Korvane Quillet Help");
    EXPECT_EQ(boxes[1].caption, "Readme");
    EXPECT_EQ(boxes[2].caption, "Edit run.ini");
    EXPECT_EQ(boxes[3].caption, "Notice");
    // A folder that is there is named too.
    hw.Boxes().Clear();
    SelectFile(HeroSprite);
    fs::create_directories(localFolder_.path("data/global/chars"));
    Command(CmdExplore);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"cannot open " + LocalFolder() +
                                                      "/data/global/chars/ : xdg-open is not installed"}));
    // Even so, the user's run.ini was made from the commented example.
    EXPECT_NE(ReadFileText(config_.path("korvane-quillet/run.ini")).find("; [*]"), std::string::npos);
}

}  // namespace
}  // namespace kq::test

namespace kq::test {
namespace {

// The help page the build puts beside the program opens with F1.
TEST_F(MainWindowTest, TheInstalledHelpPageOpensWithF1) {
    TempDir tools;
    const std::string record = tools.path("opened");
    const std::string script =
        "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record + ".part' '" + record + "'\n";
    // Records the first argument alone and without a newline, so the record can be compared with
    // the page's path as it is.
    WriteFile(tools.path("xdg-open"), std::string_view(script));
    ::chmod(tools.path("xdg-open").c_str(), 0755);
    ScopedEnv path("PATH", tools.path() + ":/usr/bin:/bin");
    // Only the program's folder is changed to the one the build filled; the place of the user's
    // run.ini stays as the fixture set it.
    window->programPlaces.programFolder = KORVANE_PROGRAM_FOLDER;
    const std::string page = std::string(KORVANE_PROGRAM_FOLDER) + "/Help/KorvaneHelp.htm";
    // Asserted, because without the page the key press below could only end in a long wait.
    ASSERT_TRUE(fs::exists(page));
    EXPECT_NE(ReadFileText(page).find("run.ini"), std::string::npos);
    EXPECT_TRUE(fs::exists(std::string(KORVANE_PROGRAM_FOLDER) + "/ReadMe1st.txt"));
    EXPECT_TRUE(fs::exists(std::string(KORVANE_PROGRAM_FOLDER) + "/run.ini"));
    Key(VK_F1, true);
    Key(VK_F1, false);
    // The same limit of 10 seconds as in the other tests; if it runs out, the comparison below
    // fails.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileText(record), page);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

}  // namespace
}  // namespace kq::test
