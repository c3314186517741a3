#pragma once
// What the viewers of files that are no pictures share (tables, string
// tables, plain text, pal.dat colours, sounds): no directions, nothing for
// "Save As" to draw, and pages of lines in the preview that the frame list
// steps through.
#include <string>
#include <string_view>
#include <vector>

#include "viewers/viewer.h"

namespace kq {

// Ctrl+F: the viewers that can search take the keyboard to their find line.
inline constexpr int FindInFileCommand = 40092;

inline constexpr int DocumentLineHeight = 16;
inline constexpr ColorRef DocumentPaper = 0x00FFFFFF;
inline constexpr ColorRef DocumentInk = 0x00000000;

class DocumentViewer : public Viewer {
public:
    DocumentViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~DocumentViewer() override;

    // One frame per page of LineCount lines, at least one.
    int GetFrameCount() override;
    void SetFrame(int frame) override;


    // Lines a page of the preview holds.
    int LinesPerPage();
    // The page the frame list shows (0 when none is selected).
    int PageShown();
    // Selects the page holding `line` and repaints.
    void ShowLine(std::size_t line);

protected:
    virtual std::size_t LineCount() const = 0;
    // Paints the preview white and writes LineText for the page's lines.
    void PaintLines(DeviceContext& dc);
    virtual std::string LineText(std::size_t line) const = 0;
    void RepaintPreview();
};

}  // namespace kq
