// Fuzz target for the list-file parser, under every combination of its
// rules. No name may be empty or hold a line end, a NUL or a leading blank.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "archive/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int r = 0; r < 2; ++r) {
        kq::ListFileRules rules;
        rules.acceptUnterminatedLastLine = r != 0;
        std::size_t total = 0;
        for (const std::string& name : kq::SplitListFile(std::span<const std::uint8_t>(data, size), rules)) {
            total += name.size();
            const bool bad = name.empty() || name.find('\r') != std::string::npos ||
                             name.find('\0') != std::string::npos || name[0] == ' ' ||
                             name.find('\n') != std::string::npos;
            if (bad || total > size) {
                std::fprintf(stderr, "list file fuzz target: a name it should not give (rules %d)\n", r);
                std::abort();
            }
        }
    }
    return 0;
}
