/*
 * Recognises DC6 and DCC data by its leading bytes; the length is tested first in both checks, so
 * empty or short input answers false without being read.
 */
#include "sprites/sprite_signatures.h"

#include "platform/byte_reader.h"
#include "sprites/dc6_layout.h"

namespace kq {

namespace {

constexpr std::uint8_t DccSignature = 0x74;
constexpr std::uint8_t DccVersion = 6;

}  // namespace

bool HasDc6Header(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= Dc6HeaderSize && static_cast<std::int32_t>(LoadLe32(bytes.data())) == Dc6Version;
}

bool HasDccSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == DccSignature && bytes[1] == DccVersion;
}

}  // namespace kq
