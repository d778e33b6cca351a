// Plain-memory form of the draw bitmap, used where the window system has no device-independent bitmap
// to draw into (X11 presents the pixels with XPutImage).
#include <cstdlib>

#include "raster/RASTER_SysBitmap.h"

RASTER_SysBitmap::RASTER_SysBitmap(int width, int height) {
  SetSize(width, height);
}

RASTER_SysBitmap::~RASTER_SysBitmap() {
  std::free(pixels_);
}

bool RASTER_SysBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  if (width > 0 && height > 0 && width <= allocatedWidth_ && height <= allocatedHeight_ && pixels_)
    return true;

  std::free(pixels_);
  pixels_ = nullptr;
  allocatedWidth_ = 0;
  allocatedHeight_ = 0;
  if (width <= 0 || height <= 0) {
    width_ = 0;
    height_ = 0;
    return false;
  }
  const int64_t bytes = RASTER_BitmapBytes(width, height);
  if (bytes > 0) pixels_ = static_cast<uint32_t*>(std::malloc(size_t(bytes)));
  if (pixels_) {
    allocatedWidth_ = width;
    allocatedHeight_ = height;
  } else {
    width_ = 0;
    height_ = 0;
  }
  return true;
}
