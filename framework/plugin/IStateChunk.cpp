/*
 * Implements the byte buffer's resizing, appending and bounds-tested reading. Each read returns
 * the next position or -1, so callers chain Get calls by passing each result on to the next.
 */
#include "framework/plugin/IStateChunk.h"

int IStateChunk::Resize(int n) {
  int oldSize = Size();
  mBytes.resize(n > 0 ? static_cast<size_t>(n) : 0u, 0);
  return oldSize;
}

int IStateChunk::PutBytes(const void* data, int n) {
  if (n > 0 && data) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + n);
  }
  return Size();
}

int IStateChunk::GetBytes(void* out, int n, int pos) const {
  if (pos < 0 || n < 0 || static_cast<int64_t>(pos) + n > Size()) return -1;
  if (n) std::memcpy(out, mBytes.data() + pos, static_cast<size_t>(n));
  return pos + n;
}
