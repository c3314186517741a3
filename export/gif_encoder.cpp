/*
 * Encodes palette pictures as a GIF in memory. The constructor writes the header, WriteImage
 * appends the blocks of one picture, and Close ends the file. Compress finds repeated pixel
 * strings through Find and Add, and PutCode packs their codes into blocks. Colours are held aside
 * until the first WriteImage, so a later SetColor no longer reaches the output.
 */
#include "export/gif_encoder.h"

#include <algorithm>

namespace kq {

namespace {
// Codes are not negative, so -1 can stand for "no pixel read yet".
constexpr int NoPrefix = -1;
}

int GifBitsNeeded(int n) {
    if (n <= 0) return 0;
    int bits = 0;
    // Counts the bits of the highest index: 5 colours end at index 4, which takes 3 bits. A single
    // colour counts 0 and is raised to 1.
    for (unsigned v = static_cast<unsigned>(n - 1); v != 0; v >>= 1) ++bits;
    return std::max(bits, 1);
}

GifEncoder::GifEncoder(int width, int height, int colorCount, int bitsPerColor, int background)
    : bitsPerColor_(std::clamp(bitsPerColor, 1, 8)), screenWidth_(width), screenHeight_(height) {
    const int bits = GifBitsNeeded(std::clamp(colorCount, 0, 256));
    colorCount_ = bits ? 1 << bits : 0;
    colorTable_.assign(static_cast<std::size_t>(colorCount_) * 3, 0);
    for (char c : {'G', 'I', 'F', '8', '7', 'a'}) U8(c);
    U16(width);
    U16(height);
    const int tableFlag = colorCount_ ? 0x80 : 0;
    // The format stores the table size as bits - 1. With 256 colours and 8 bits per colour the
    // byte is 0x80 | 0x70 | 7 = 0xF7.
    const int tableBits = colorCount_ ? bits - 1 : 0;
    U8(tableFlag | ((bitsPerColor_ - 1) << 4) | tableBits);
    U8(background);
    U8(0);
}

void GifEncoder::SetColor(int index, int red, int green, int blue) {
    if (index < 0 || index >= colorCount_) return;
    const int top = (1 << bitsPerColor_) - 1;
    // With 5 bits the top is 31, so 31 becomes 255 and 16 becomes 4080 / 31 = 131.
    auto scale = [&](int component) { return static_cast<std::uint8_t>(std::clamp(component, 0, top) * 255 / top); };
    colorTable_[3 * index] = scale(red);
    colorTable_[3 * index + 1] = scale(green);
    colorTable_[3 * index + 2] = scale(blue);
}

void GifEncoder::WriteImage(int left, int top, int width, int height, const GifPixels& pixels, int transparent,
                            int delay) {
    if (width < 0) {
        width = screenWidth_;
        left = 0;
    }
    if (height < 0) {
        height = screenHeight_;
        top = 0;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);

    if (firstImage_) {
        out_.insert(out_.end(), colorTable_.begin(), colorTable_.end());
        static constexpr std::uint8_t Loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                                'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        out_.insert(out_.end(), std::begin(Loop), std::end(Loop));
        firstImage_ = false;
    }
    // Restore to background (2 in bits 2..4); bit 1, the user-input flag,
    // follows the delay's lowest bit.
    U8(0x21);
    U8(0xF9);
    U8(0x04);
    // For example, transparent 1 and delay 10 give 1 | 0 | 8 = 9.
    U8((transparent & 1) | ((delay & 1) << 1) | (2 << 2));
    U16(delay);
    // The transparent index is fixed at 0 and counts only when bit 0 above is set.
    U8(0);
    U8(0);

    U8(0x2C);
    U16(left);
    U16(top);
    U16(width);
    U16(height);
    // No local colour table and no interlacing: the rows follow from top to bottom.
    U8(0);

    // Fewer than two bits of code size is not a GIF.
    const int codeSize = std::max(GifBitsNeeded(colorCount_), 2);
    U8(codeSize);
    Compress(left, top, width, height, pixels, codeSize);
    // A block of length 0 ends the pixel data.
    U8(0);
}

void GifEncoder::Close() { U8(0x3B); }

// The roots include the clear and end codes, so with 256 colours the first new string gets 258.
// Roots stay out of the hash slots because a single pixel is its own code and is not searched for.
void GifEncoder::ClearTable(int roots) {
    slots_.fill(FreeSlot);
    stringCount_ = 0;
    for (int i = 0; i < roots; ++i) {
        chars_[i] = static_cast<std::uint8_t>(i);
        prefixes_[i] = 0xFFFF;
        ++stringCount_;
    }
}

int GifEncoder::Find(int prefix, int pixel, int& freeSlot) const {
    int slot = ((pixel << 8) ^ prefix) % HashSlots;
    while (slots_[slot] != FreeSlot) {
        const int code = slots_[slot];
        if (prefixes_[code] == prefix && chars_[code] == pixel) return code;
        // 9973 is prime, so the step reaches every slot in turn; with at most 4096 strings stored,
        // the search ends at a match or a free slot.
        slot = (slot + HashStep) % HashSlots;
    }
    freeSlot = slot;
    return -1;
}

int GifEncoder::Add(int prefix, int pixel, int freeSlot) {
    if (stringCount_ >= MaxStrings) return -1;
    const int code = stringCount_++;
    chars_[code] = static_cast<std::uint8_t>(pixel);
    prefixes_[code] = static_cast<std::uint16_t>(prefix);
    slots_[freeSlot] = static_cast<std::uint16_t>(code);
    return code;
}

// Bits gather in a word; each whole byte goes into the block, and a full
// block of 255 bytes is written out before the next byte is placed in it.
void GifEncoder::PutCode(int code, int bits) {
    // At most 7 bits are waiting here, so a 12-bit code fits the 32-bit word. The 9-bit code 256
    // on an empty word yields the byte 0 and leaves a single 1 bit.
    accumulator_ |= static_cast<std::uint32_t>(code) << pendingBits_;
    pendingBits_ += bits;
    while (pendingBits_ >= 8) {
        if (blockIndex_ == 255) {
            U8(255);
            out_.insert(out_.end(), block_.begin(), block_.begin() + 255);
            blockIndex_ = 0;
        }
        block_[blockIndex_++] = static_cast<std::uint8_t>(accumulator_);
        accumulator_ >>= 8;
        pendingBits_ -= 8;
    }
}

void GifEncoder::FlushBlock() {
    if (pendingBits_ > 0) {
        if (blockIndex_ == 255) {
            U8(255);
            out_.insert(out_.end(), block_.begin(), block_.begin() + 255);
            blockIndex_ = 0;
        }
        block_[blockIndex_++] = static_cast<std::uint8_t>(accumulator_);
    }
    // An empty block must not be written, as its length of 0 would read as the end of the data.
    if (blockIndex_ > 0) {
        U8(blockIndex_);
        out_.insert(out_.end(), block_.begin(), block_.begin() + blockIndex_);
    }
    blockIndex_ = 0;
    accumulator_ = 0;
    pendingBits_ = 0;
}

void GifEncoder::Compress(int left, int top, int width, int height, const GifPixels& pixels, int codeSize) {
    blockIndex_ = 0;
    accumulator_ = 0;
    pendingBits_ = 0;
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    ClearTable(clear + 2);
    int bits = codeSize + 1;
    int limit = (1 << bits) - 1;
    PutCode(clear, bits);
    int prefix = NoPrefix;
    // Extends the current string while the table knows it. With 256 colours, pixels 7 7 7 send 7
    // and store "7 7" as 258; the third pixel then matches that string, so 258 and the end code
    // 257 follow.
    for (int row = top; row < top + height; ++row) {
        for (int column = left; column < left + width; ++column) {
            const int p = pixels.At(column, row);
            if (prefix == NoPrefix) {
                prefix = p;
                continue;
            }
            int freeSlot = 0;
            const int found = Find(prefix, p, freeSlot);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            PutCode(prefix, bits);
            const int code = Add(prefix, p, freeSlot);
            // Nine bits reach up to 511, so storing code 512 widens the next code to 10. A full
            // table makes Add return -1 at 12 bits; the clear code then goes out in 12 bits and
            // both table and width start over.
            if (code < 0 || code > limit) {
                ++bits;
                if (bits > 12) {
                    PutCode(clear, 12);
                    ClearTable(clear + 2);
                    bits = codeSize + 1;
                }
                limit = (1 << bits) - 1;
            }
            // The pixel that broke the match is not in the code just sent, so it begins the next
            // string.
            prefix = p;
        }
    }
    // Sends the string still open after the last pixel; an empty rectangle has none and yields
    // only clear and end.
    if (prefix != NoPrefix) PutCode(prefix, bits);
    PutCode(end, bits);
    FlushBlock();
}

}  // namespace kq
