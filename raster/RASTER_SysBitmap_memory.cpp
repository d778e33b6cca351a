// Plain-memory storage of the draw bitmap, used where the window system has no device-independent bitmap
// to draw into (X11 presents the pixels with XPutImage).
#include <cstdlib>

#include "raster/RASTER_SysBitmap.h"

void RASTER_SysBitmap::AllocateStorage(int width, int height) {
  mPixels = static_cast<uint32_t*>(std::malloc(size_t(RASTER_BitmapBytes(width, height))));
}

void RASTER_SysBitmap::ReleaseStorage() {
  std::free(mPixels);
  mPixels = nullptr;
}
