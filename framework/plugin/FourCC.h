// Four-character codes (unique and vendor identifiers): "QMv2" -> 'Q' << 24 | 'M' << 16 | 'v' << 8 | '2'.
#pragma once

#include <cstdint>

// Packs four characters into one 32-bit code, the first in the top byte; each goes through
// unsigned char first so bytes above 0x7F cannot sign-extend into the upper bits.
constexpr int32_t FourCC(const char (&code)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}
