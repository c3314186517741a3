// The Wine registry target's replay driver: seeds are user.reg files as
// Wine writes them, with the escapes its values use.
#include <string>

#include "tests/fuzz/replay_support.h"

namespace {

// Copies the characters without a terminating zero, so the target sees just the text of the file.
kq::fuzz::Bytes Of(const std::string& text) { return kq::fuzz::Bytes(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
    // Every backslash of the file is doubled in these literals. The \\0 before "tail" is thus a
    // backslash and the digit 0, not a zero byte, which would have ended the string before Of
    // copied it.
    std::vector<kq::fuzz::Bytes> seeds = {
        Of("WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21\n\n#arch=win32\n\n"
           "[Software\\\\Blizzard Entertainment\\\\Diablo II] 1608154226\n#time=1d6d4c9b2a5e1f0\n"
           "\"InstallPath\"=\"C:\\\\Program Files (x86)\\\\Diablo II\\\\\"\n\"Other\"=dword:00000001\n"),
        Of("WINE REGISTRY Version 2\n[software\\\\blizzard entertainment\\\\diablo ii]\n"
           "\"installpath\"=str(2):\"D:\\\\Games\\\\D2 \\\"x\\\" \\x00e9\\x4e2d\\0tail\"\n"),
        Of("WINE REGISTRY Version 2\n[Software\\\\Wine] 1\n\"Version\"=\"win7\"\n@=\"default\"\n"
           "\"Multi\"=hex(7):41,00,00,00\n"),
    };
    // The tokens go in whole, so that mutations keep producing escapes, quotes and key brackets.
    return kq::fuzz::RunSeededReplay(argc, argv,
                                     {"wine_registry_fuzz_replay", seeds,
                                      {"\\\\", "\\\"", "\\x", "\\0", "\"", "[", "]", "\n", "=", "str(2):", "#time="}, 2048,
                                      0x3E6E0001});
}
