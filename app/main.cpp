// korvane-quillet: the desktop program.
#include <string>

#include "app/entry.h"
#include "platform/fltk/fltk_message_box.h"
#include "platform/message_box.h"

int main(int argc, char** argv) {
    kq::FltkMessageBoxService boxes;
    kq::SetMessageBoxService(&boxes);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int result = kq::ProgramEntry(commandLine, kq::WinMain);
    kq::SetMessageBoxService(nullptr);
    return result;
}
