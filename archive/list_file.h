#pragma once
// Splitting a list file (one game path per line) into names.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kq {

struct ListFileRules {
    // Text after the last line end counts as a line.
    bool acceptUnterminatedLastLine = false;
};

// Names in file order. A line ends at CR LF, LF or CR (lists come from the
// game with CR LF and from Linux tools with LF); leading blanks are dropped
// and empty lines skipped. A NUL byte ends the name of its line: the rest of
// that line is passed over and the next line is read as usual.
std::vector<std::string> SplitListFile(std::span<const std::uint8_t> bytes, ListFileRules rules = {});

}  // namespace kq
