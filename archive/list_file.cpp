/*
 * Splits the bytes in one pass: characters gather in a line buffer until a CR or LF hands them
 * over as a name and lifts any NUL cut-off.
 */
#include "archive/list_file.h"

namespace kq {

std::vector<std::string> SplitListFile(std::span<const std::uint8_t> bytes, ListFileRules rules) {
    std::vector<std::string> names;
    std::string line;
    bool cutShort = false;
    auto endLine = [&] {
        if (!line.empty()) names.push_back(line);
        line.clear();
        cutShort = false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (c == '\r' || c == '\n') {
            endLine();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == 0) {
            cutShort = true;
        } else if (!cutShort && (c != ' ' || !line.empty())) {
            line.push_back(static_cast<char>(c));
        }
    }
    // With the rule off, "a\nb" gives only "a".
    if (rules.acceptUnterminatedLastLine) endLine();
    return names;
}

}  // namespace kq
