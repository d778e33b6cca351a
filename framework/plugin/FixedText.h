// Copying texts into fixed-size fields: always terminated, cut to fit.
#pragma once

#include <cstddef>
#include <cstring>

/// Copies src into dst of dstSize bytes, cutting it to dstSize - 1 characters. A null src gives "".
inline void CopyFixedText(char* dst, size_t dstSize, const char* src) {
  if (!dst || dstSize == 0) return;
  size_t n = src ? strnlen(src, dstSize - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

template <size_t N>
void CopyFixedText(char (&dst)[N], const char* src) {
  CopyFixedText(dst, N, src);
}
