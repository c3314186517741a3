/*
 * Cuts a byte buffer into names in one pass, gathering characters in a line that is stored and
 * cleared at each line end.
 */
#include "archive/list_file.h"

namespace kq {

std::vector<std::string> SplitListFile(std::span<const std::uint8_t> bytes, ListFileRules rules) {
    std::vector<std::string> names;
    std::string line;
    auto endLine = [&] {
        if (!line.empty()) names.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 0) return names;
        if (c == '\r') {
            endLine();
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '\n' && rules.lineFeedEndsLine) {
            endLine();
        } else if (c != ' ' || !line.empty()) {
            // Blanks inside or after a name are kept, since by then the line is no longer empty.
            line.push_back(static_cast<char>(c));
        }
    }
    if (rules.acceptUnterminatedLastLine) endLine();
    return names;
}

}  // namespace kq
