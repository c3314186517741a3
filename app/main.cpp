// korvane-quillet: the desktop program.
//
//   korvane-quillet [--game DIR] [--mod DIR | --last-mod] [ARCHIVE.mpq | FILE]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/entry.h"
#include "app/folder_choice.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/fault_text.h"
#include "platform/fltk/fltk_message_box.h"
#include "platform/message_box.h"
#include "platform/model_message_box.h"
#include "platform/window_manager.h"
#include "sprites/blit_isa_choice.h"

namespace {

constexpr const char* Usage =
    "Usage: korvane-quillet [--game DIR] [--mod DIR | --last-mod] [ARCHIVE.mpq | FILE]\n"
    "\n"
    "The workbench for the game's data: lists the files of the game's MPQ\n"
    "archives or of the mod folder (the working directory), shows them in\n"
    "their viewers, exports them and copies them into the mod folder.\n"
    "\n"
    "  ARCHIVE.mpq  open the archive as \"Other MPQ...\" at start\n"
    "  FILE         show the file in its viewer at start\n"
    "  --game DIR   the game folder (else QUILLET_GAME_DIR, else the one chosen\n"
    "               before with File > Game Folder..., else Wine's registry)\n"
    "  --mod DIR    the mod folder (the working directory), remembered\n"
    "  --last-mod   start in the mod folder used last (the desktop entry does)\n"
    "  --help       this text\n"
    "  --version    the program's version\n";

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "korvane-quillet: %s\n\n%s", problem.c_str(), Usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string named;
    std::string modFolder;
    bool lastModFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("korvane-quillet %s\n", kq::ProgramVersion);
            return 0;
        }
        if (arg == "--game") {
            if (i + 1 == argc) return UsageError("--game needs a folder");
            // The game folder lookup takes the variable first.
            setenv("QUILLET_GAME_DIR", argv[++i], 1);
        } else if (arg == "--mod") {
            if (i + 1 == argc) return UsageError("--mod needs a folder");
            modFolder = argv[++i];
        } else if (arg == "--last-mod") {
            lastModFolder = true;
        } else if (arg.starts_with("-") && arg != "-") {
            return UsageError("unknown option '" + std::string(arg) + "'");
        } else if (!named.empty()) {
            return UsageError("more than one file named");
        } else {
            named = arg;
        }
    }
    if (named.find('"') != std::string::npos) return UsageError("a file name holding a double quote");
    if (!named.empty() && (!modFolder.empty() || lastModFolder)) {
        // The name means what it meant where the program was started.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(named, error);
        if (!error && std::filesystem::exists(absolute, error)) named = absolute.string();
    }
    if (!modFolder.empty() && !kq::UseModFolder(modFolder))
        return UsageError("--mod " + modFolder + ": no folder to enter");
    if (modFolder.empty() && lastModFolder)
        if (const auto last = kq::RememberedFolder(kq::ModFolderKey)) kq::UseModFolder(*last);
    // A drawing path forced through QUILLET_ISA that cannot be had: said before
    // any window opens.
    if (const kq::Result<kq::BlitIsa>& isa = kq::BlitIsaChoice(); !isa) {
        std::fprintf(stderr, "korvane-quillet: %s\n", kq::DescribeFault(isa.error()).c_str());
        return kq::ExitStatusFor(isa.error());
    }

    // Boxes are dialogs of the window manager while it runs; FLTK's own
    // before and after.
    kq::FltkMessageBoxService fltkBoxes;
    kq::ModelMessageBoxService boxes(fltkBoxes);
    kq::SetMessageBoxService(&boxes);
    // The entry splits its command line at blanks; a quoted name stays whole.
    const std::string commandLine = named.empty() ? std::string() : "\"" + named + "\"";
    int result = 0;
    {
        // The window manager shows its windows through FLTK for the whole run.
        kq::FltkBackend backend;
        kq::ScopedWindowSystem system(backend);
        result = kq::ProgramEntry(commandLine, kq::WinMain);
    }
    kq::SetMessageBoxService(nullptr);
    return result;
}
