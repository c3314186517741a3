#pragma once
// The viewers of files that are no pictures, by the file's name: tables and
// plain text (.txt, .ini, .lst), string tables (.tbl), pal.dat colours and
// WAV sounds.
#include <cstdint>
#include <string_view>

namespace kq {

class DialogWindow;
class Viewer;

// Null when the name is of none of these kinds.
Viewer* CreateDocumentViewer(DialogWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes, int size);

}  // namespace kq
