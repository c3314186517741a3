#pragma once
// Shared by the DCC tests: a DccFile over an exactly sized copy of the bytes
// (so a read past them is caught), and decoded frames as rows of characters.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dcc_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/support/dcc_builder.h"

namespace kq::test {

using Bytes = std::vector<std::uint8_t>;

class DccUnderTest {
public:
    explicit DccUnderTest(const Bytes& bytes, std::string name = "test.dcc")
        : copy_(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]) {
        if (!bytes.empty()) std::memcpy(copy_.get(), bytes.data(), bytes.size());
        file_ = std::make_unique<DccFile>(name, copy_.get(), static_cast<std::uint32_t>(bytes.size()), 0);
    }
    DccFile& operator*() { return *file_; }
    DccFile* operator->() { return file_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> copy_;
    std::unique_ptr<DccFile> file_;
};

// Frame `frame` of a built DC6, drawn alone into a picture of its own size.
inline std::vector<std::string> Picture(const Dc6File& dc6, int frame) {
    const Dc6FrameHeader h = dc6.GetFrameHeader(frame);
    if (h.width <= 0 || h.height <= 0) return {};
    DibBitmap bitmap(h.width, h.height, 8);
    bitmap.Fill(0);
    BlitDc6Frame(dc6, bitmap, frame, 0, 0);
    std::vector<std::string> rows;
    for (int y = 0; y < h.height; ++y) {
        std::string row;
        for (int x = 0; x < h.width; ++x) row += CharOfPaletteIndex(bitmap.Bits()[y * bitmap.Stride() + x]);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace kq::test
