// korvane-quillet: the desktop program.
#include <string>

#include "app/entry.h"
#include "platform/fltk/fltk_message_box.h"
#include "platform/message_box.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/window_manager.h"

int main(int argc, char** argv) {
    kq::FltkMessageBoxService boxes;
    kq::SetMessageBoxService(&boxes);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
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
