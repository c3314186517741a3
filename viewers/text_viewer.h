#pragma once
// Plain text files (.ini, .lst, a .txt that is no table) as their lines,
// a page at a time.
#include <string>
#include <vector>

#include "viewers/document_viewer.h"

namespace kq {

// The lines of a text: CR LF, LF and a lone CR each end one.
std::vector<std::string> TextLines(std::string_view text);

class TextViewer : public DocumentViewer {
public:
    TextViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    std::vector<std::string> lines;

protected:
    std::size_t LineCount() const override { return lines.size(); }
    std::string LineText(std::size_t line) const override;
};

}  // namespace kq
