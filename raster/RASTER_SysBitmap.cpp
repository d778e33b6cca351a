// The draw bitmap's sizing, shared by every platform's form of its storage.
#include "raster/RASTER_SysBitmap.h"

RASTER_SysBitmap::RASTER_SysBitmap(int width, int height) {
  SetSize(width, height);
}

RASTER_SysBitmap::~RASTER_SysBitmap() {
  ReleaseStorage();
}

// Returns false when the size is unchanged or not positive. Otherwise it returns true, even when
// allocation fails and the size collapses to 0 x 0. A shrink within the allocation keeps the
// pixels and the row span.
bool RASTER_SysBitmap::SetSize(int width, int height) {
  if (width == mWidth && height == mHeight) return false;
  mWidth = width;
  mHeight = height;
  if (width > 0 && height > 0 && width <= mAllocatedWidth && height <= mAllocatedHeight && mPixels)
    return true;

  ReleaseStorage();
  mAllocatedWidth = 0;
  mAllocatedHeight = 0;
  if (width <= 0 || height <= 0) {
    mWidth = 0;
    mHeight = 0;
    return false;
  }
  // When RASTER_BitmapBytes reports no bytes, no storage is tried and the size falls back to 0 x
  // 0.
  if (RASTER_BitmapBytes(width, height) > 0) AllocateStorage(width, height);
  if (mPixels) {
    mAllocatedWidth = width;
    mAllocatedHeight = height;
  } else {
    mWidth = 0;
    mHeight = 0;
  }
  return true;
}
