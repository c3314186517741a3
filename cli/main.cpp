// quillet: the command-line companion.
#include <cstdio>
#include <string>

#include "cli/quillet.h"
#include "platform/fault_text.h"
#include "sprites/blit_isa_choice.h"

int main(int argc, char** argv) {
    // A drawing path forced through QUILLET_ISA that cannot be had stops every
    // command before it starts.
    if (const kq::Result<kq::BlitIsa>& isa = kq::BlitIsaChoice(); !isa) {
        const std::string command = argc > 1 ? argv[1] : "";
        const std::string line = command.empty() ? "quillet: " + kq::DescribeFault(isa.error())
                                                 : kq::CommandLineFaultLine(command, isa.error());
        std::fprintf(stderr, "%s\n", line.c_str());
        return kq::ExitStatusFor(isa.error());
    }
    kq::cli::Arguments args(argv + 1, argv + argc);
    return kq::cli::RunQuillet(args);
}
