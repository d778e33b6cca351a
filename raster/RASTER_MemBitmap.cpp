#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/RASTER_Bitmap.h"

int64_t RASTER_BitmapBytes(int width, int height) {
  if (width < 0 || height < 0) return -1;
  const int64_t bytes = int64_t(width) * int64_t(height) * 4;
  // Sizes the address space cannot hold (32-bit builds) count as allocation failures, not wrap-arounds.
  if (uint64_t(bytes) > uint64_t(SIZE_MAX / 2)) return -1;
  return bytes;
}

RASTER_MemBitmap::RASTER_MemBitmap(int width, int height) {
  const int64_t bytes = RASTER_BitmapBytes(width, height);
  if (bytes > 0) {
    pixels_ = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
    if (pixels_) allocatedBytes_ = bytes;
  }
  if (pixels_) {
    width_ = width;
    height_ = height;
  }
}

RASTER_MemBitmap::~RASTER_MemBitmap() {
  std::free(pixels_);
}

bool RASTER_MemBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  const int64_t bytes = RASTER_BitmapBytes(width, height);
  if (bytes <= 0) {
    std::free(pixels_);
    pixels_ = nullptr;
    allocatedBytes_ = 0;
  } else if (!pixels_) {
    pixels_ = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
    allocatedBytes_ = pixels_ ? bytes : 0;
  } else if (bytes > allocatedBytes_) {
    // 25 % headroom so a bitmap that keeps growing a little does not reallocate every time.
    const int64_t grown = bytes + bytes / 4;
    void* moved = uint64_t(grown) <= uint64_t(SIZE_MAX / 2) ? std::realloc(pixels_, size_t(grown)) : nullptr;
    if (moved) {
      pixels_ = static_cast<uint32_t*>(moved);
      allocatedBytes_ = grown;
    } else {
      std::free(pixels_);
      pixels_ = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
      allocatedBytes_ = pixels_ ? bytes : 0;
    }
  }
  if (!pixels_) {
    width_ = 0;
    height_ = 0;
  }
  return true;
}
