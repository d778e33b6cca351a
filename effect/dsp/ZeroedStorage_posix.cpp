// Anonymous private mappings: the kernel hands out zero pages and backs them only when first written.
#include <sys/mman.h>

#include <new>

#include "effect/dsp/ZeroedStorage.h"

float* ZeroedStorage::MapZeroPages(std::size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return static_cast<float*>(pages);
}

void ZeroedStorage::UnmapPages(float* data, std::size_t bytes) {
  munmap(data, bytes);
}
