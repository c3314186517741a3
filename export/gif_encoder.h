#pragma once
// A small GIF encoder: the 87a signature, a logical screen with a global
// colour table, the endless-loop application extension, and per image a
// graphic control extension (delay, transparency, restore to background)
// and LZW-coded pixels. The whole file is built in memory; one encoder
// object per file, so several files can be encoded at once.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kq {

// Palette indexes read row by row; positions outside read as 0.
struct GifPixels {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint8_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? bits[static_cast<std::size_t>(y) * stride + x] : 0;
    }
};

// 0 for 0; otherwise the bits of n - 1, at least 1 (256 needs 8).
int GifBitsNeeded(int n);

class GifEncoder {
public:
    // The signature and the logical screen descriptor; the colour count is
    // raised to the next power of two and its table starts black.
    GifEncoder(int width, int height, int colorCount, int bitsPerColor, int background);

    // Each component scaled from bitsPerColor bits to 8.
    void SetColor(int index, int red, int green, int blue);
    // A negative width or height means the screen's, from column or row 0; a
    // negative left or top becomes 0. The first image also writes the colour
    // table and the loop extension.
    void WriteImage(int left, int top, int width, int height, const GifPixels& pixels, int transparent, int delay);
    // The trailer.
    void Close();

    const std::vector<std::uint8_t>& Bytes() const { return out_; }

private:
    void U8(int value) { out_.push_back(static_cast<std::uint8_t>(value)); }
    void U16(int value) {
        U8(value & 0xFF);
        U8((value >> 8) & 0xFF);
    }
    void Compress(int left, int top, int width, int height, const GifPixels& pixels, int codeSize);

    // Codes packed least significant bit first into sub-blocks of 255 bytes.
    void PutCode(int code, int bits);
    void FlushBlock();

    // The string table: open addressing over (prefix, char).
    static constexpr int MaxStrings = 4096;
    static constexpr int HashSlots = 9973;
    static constexpr int HashStep = 2039;
    static constexpr std::uint16_t FreeSlot = 0xFFFF;
    void ClearTable(int roots);
    // The string's code, or -1 with the free slot where it would go.
    int Find(int prefix, int pixel, int& freeSlot) const;
    // The new code in that slot, or -1 when the table is full.
    int Add(int prefix, int pixel, int freeSlot);

    std::vector<std::uint8_t> out_;
    bool firstImage_ = true;
    int colorCount_ = 0;
    int bitsPerColor_ = 8;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<std::uint8_t> colorTable_;

    std::array<std::uint8_t, 255> block_{};
    int blockIndex_ = 0;
    std::uint32_t accumulator_ = 0;
    int pendingBits_ = 0;

    std::array<std::uint8_t, MaxStrings> chars_{};
    std::array<std::uint16_t, MaxStrings> prefixes_{};
    std::array<std::uint16_t, HashSlots> slots_{};
    int stringCount_ = 0;
};

}  // namespace kq
