// Committed virtual memory: Windows hands out zero pages and backs them only when first touched.
#include <windows.h>

#include <new>

#include "effect/dsp/ZeroedStorage.h"

float* ZeroedStorage::MapZeroPages(std::size_t bytes) {
  void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!pages) throw std::bad_alloc();
  return static_cast<float*>(pages);
}

void ZeroedStorage::UnmapPages(float* data, std::size_t /*bytes*/) {
  VirtualFree(data, 0, MEM_RELEASE);
}
