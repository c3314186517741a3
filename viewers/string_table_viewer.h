#pragma once
// A string table (.tbl): index, key and text of every string in a list a
// page at a time, colour codes and line breaks shown as \c, \n; "Find"
// goes to the next string whose key or text holds the typed text.
#include <string>
#include <vector>

#include "archive/keyed_strings.h"
#include "viewers/document_viewer.h"

namespace kq {

inline constexpr int StringFindEditId = 40921;
inline constexpr int StringFindButtonId = 40922;

class StringTableViewer : public DocumentViewer {
public:
    StringTableViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes,
                      int fileSize);
    ~StringTableViewer() override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    void OnCommand(WParam wParam, LParam lParam) override;

    // The next string after `from` (wrapping) whose key or text holds
    // `text` without regard to case; -1 when none does.
    std::ptrdiff_t FindFrom(std::size_t from, std::string_view text) const;

    std::vector<KeyedString> strings;
    std::size_t found = 0;  // the string Find went to last

protected:
    std::size_t LineCount() const override { return strings.size(); }
    std::string LineText(std::size_t line) const override;
};

}  // namespace kq
