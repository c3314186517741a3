#pragma once
// Splitting a list file (one game path per line) into names.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kq {

struct ListFileRules {
    // A line feed alone ends a line too (list files written on Linux);
    // otherwise only a carriage return does, with a line feed after it
    // skipped.
    bool lineFeedEndsLine = false;
    // Text after the last line end counts as a line.
    bool acceptUnterminatedLastLine = false;
};

// Names in file order: leading blanks are dropped, empty lines skipped, and
// a NUL byte ends the list.
std::vector<std::string> SplitListFile(std::span<const std::uint8_t> bytes, ListFileRules rules = {});

}  // namespace kq
