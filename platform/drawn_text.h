#pragma once
// A record of each text a device context draws, for whoever wants to know
// what a window shows without reading glyphs back from pixels (the headless
// backend, tests).
#include <string>
#include <vector>

namespace kq {

struct DrawnText {
    std::string text;    // as given, tabs included
    int x = 0;           // the reference point the text was drawn at
    int y = 0;
    int escapement = 0;  // of the font it was drawn in, tenths of a degree
    // Tabbed text: where the piece after each tab started.
    std::vector<int> columns{};
};

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void OnTextDrawn(const DrawnText& text) = 0;
};

}  // namespace kq
