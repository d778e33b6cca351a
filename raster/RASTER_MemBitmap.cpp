/*
 * Heap-backed pixel storage at four bytes per pixel: RASTER_BitmapBytes turns a size into a byte
 * count or -1, the constructor allocates that once, and SetSize reuses, grows or frees the block.
 * mAllocatedBytes tracks capacity apart from the current size, so shrinking keeps the block and
 * regrowing within it allocates nothing.
 */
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
  // A zero-area size gives 0 bytes and allocates nothing.
  if (bytes > 0) {
    mPixels = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
    if (mPixels) mAllocatedBytes = bytes;
  }
  if (mPixels) {
    mWidth = width;
    mHeight = height;
  }
}

RASTER_MemBitmap::~RASTER_MemBitmap() {
  std::free(mPixels);
}

bool RASTER_MemBitmap::SetSize(int width, int height) {
  // Returns false only for an unchanged size; a failed allocation still returns true, with the
  // size reset to zero.
  if (width == mWidth && height == mHeight) return false;
  mWidth = width;
  mHeight = height;
  const int64_t bytes = RASTER_BitmapBytes(width, height);
  if (bytes <= 0) {
    std::free(mPixels);
    mPixels = nullptr;
    mAllocatedBytes = 0;
  } else if (!mPixels) {
    mPixels = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
    mAllocatedBytes = mPixels ? bytes : 0;
  } else if (bytes > mAllocatedBytes) {
    // 25 % headroom so a bitmap that keeps growing a little does not reallocate every time.
    const int64_t grown = bytes + bytes / 4;
    // Growing to 1000 bytes reserves 1250.
    void* moved = uint64_t(grown) <= uint64_t(SIZE_MAX / 2) ? std::realloc(mPixels, size_t(grown)) : nullptr;
    if (moved) {
      mPixels = static_cast<uint32_t*>(moved);
      mAllocatedBytes = grown;
    } else {
      // This fallback path does not keep the old pixel contents.
      std::free(mPixels);
      mPixels = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
      mAllocatedBytes = mPixels ? bytes : 0;
    }
  }
  // Without a block the size is zeroed, so width and height never describe memory that is not
  // held.
  if (!mPixels) {
    mWidth = 0;
    mHeight = 0;
  }
  return true;
}
