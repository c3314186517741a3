// quillet: the command-line companion.
#include "cli/quillet.h"

int main(int argc, char** argv) {
    kq::cli::Arguments args(argv + 1, argv + argc);
    return kq::cli::RunQuillet(args);
}
