/*
 * Picks a viewer for a non-picture file from the ending of its name, ignoring case, and creates it
 * with the window, path and bytes it was given. Only .txt files are also judged by content, since
 * they may hold a table or plain text.
 */
#include "viewers/document_viewers.h"

#include "archive/table_document.h"
#include "platform/ascii_case.h"
#include "viewers/colours_viewer.h"
#include "viewers/sound_viewer.h"
#include "viewers/string_table_viewer.h"
#include "viewers/table_viewer.h"
#include "viewers/text_viewer.h"

namespace kq {

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() && EqualNoCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace

Viewer* CreateDocumentViewer(DialogWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes, int size) {
    // Null bytes or a size of 0 or less become an empty span, so Parse never gets a length without
    // data behind it.
    const std::span<const std::uint8_t> file(bytes, bytes && size > 0 ? static_cast<std::size_t>(size) : 0);
    if (EndsWithNoCase(gamePath, ".txt")) {
        // A table has a header of several columns; any other text is shown as text.
        auto document = TableDocument::Parse(gamePath, file);
        // The parsed document moves into the table viewer, which saves parsing it again. A
        // single-column first row falls through to the text viewer.
        if (document && document->RowCount() > 0 && document->CellCount(0) > 1)
            return new TableViewer(mainWindow, gamePath, bytes, size, std::move(*document));
        return new TextViewer(mainWindow, gamePath, bytes, size);
    }
    if (EndsWithNoCase(gamePath, ".ini") || EndsWithNoCase(gamePath, ".lst"))
        return new TextViewer(mainWindow, gamePath, bytes, size);
    if (EndsWithNoCase(gamePath, ".tbl")) return new StringTableViewer(mainWindow, gamePath, bytes, size);
    // Compares just the end of the path, so any folder in front of pal.dat is accepted.
    if (EndsWithNoCase(gamePath, "pal.dat")) return new ColoursViewer(mainWindow, gamePath, bytes, size);
    if (EndsWithNoCase(gamePath, ".wav")) return new SoundViewer(mainWindow, gamePath, bytes, size);
    return nullptr;
}

}  // namespace kq
