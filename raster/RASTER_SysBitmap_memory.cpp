// Plain-memory form of the draw bitmap, used where the window system has no device-independent bitmap
// to draw into (X11 presents the pixels with XPutImage).
#include <cstdlib>

#include "raster/RASTER_SysBitmap.h"

RASTER_SysBitmap::RASTER_SysBitmap(int width, int height) {
  SetSize(width, height);
}

RASTER_SysBitmap::~RASTER_SysBitmap() {
  std::free(mPixels);
}

bool RASTER_SysBitmap::SetSize(int width, int height) {
  if (width == mWidth && height == mHeight) return false;
  mWidth = width;
  mHeight = height;
  if (width > 0 && height > 0 && width <= mAllocatedWidth && height <= mAllocatedHeight && mPixels)
    return true;

  std::free(mPixels);
  mPixels = nullptr;
  mAllocatedWidth = 0;
  mAllocatedHeight = 0;
  if (width <= 0 || height <= 0) {
    mWidth = 0;
    mHeight = 0;
    return false;
  }
  const int64_t bytes = RASTER_BitmapBytes(width, height);
  if (bytes > 0) mPixels = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
  if (mPixels) {
    mAllocatedWidth = width;
    mAllocatedHeight = height;
  } else {
    mWidth = 0;
    mHeight = 0;
  }
  return true;
}
