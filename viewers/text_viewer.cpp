/*
 * Splits the file's bytes into lines once, at construction, and keeps them as strings. Paint
 * writes the line and byte counts, then leaves the rest to PaintLines. LineText prepares a stored
 * line for display without changing it.
 */
#include "viewers/text_viewer.h"

#include "viewers/format_text.h"

namespace kq {

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF is stepped over as one break: in "a\r\nb" end is 1 and start becomes 3. A break
        // that ends the text adds no empty line after it.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

TextViewer::TextViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                       int fileSize_)
    : DocumentViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    if (fileBytes && fileSize > 0)
        lines = TextLines({reinterpret_cast<const char*>(fileBytes), static_cast<std::size_t>(fileSize)});
}

std::string TextViewer::LineText(std::size_t line) const {
    // Tabs as four spaces and control bytes as dots: the font has no glyphs
    // for them.
    std::string shown;
    // The index is not checked, so it must be below lines.size(). The cast keeps bytes from 0x80
    // up from comparing as negative where char is signed.
    for (char c : lines[line]) {
        if (c == '\t') shown += "    ";
        else shown += static_cast<unsigned char>(c) < 0x20 ? '.' : c;
    }
    return shown;
}

void TextViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    DrawTabbedLine(dc, 20, 10, FormatText("Lines:\t%zu", lines.size()));
    DrawTabbedLine(dc, 20, 26, FormatText("Bytes:\t%d", fileSize));
    PaintLines(dc);
}

}  // namespace kq
