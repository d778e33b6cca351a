// Windows form of the draw bitmap: a top-down 32-bit DIB section selected into a memory device context
// of its own, so GDI text drawing, BitBlt to the window and the raster library all work on one set of
// pixels. BI_RGB 32-bit DIB pixels are bytes B, G, R, x in memory, the raster library's layout.
#include <windows.h>

#include "raster/RASTER_SysBitmap.h"

namespace {

// Deselects and deletes the DIB section and its device context; the handles are null afterwards.
void ReleaseSystemBitmap(void*& deviceContext, void*& systemBitmap, void*& previousObject) {
  HDC dc = static_cast<HDC>(deviceContext);
  if (dc && previousObject) SelectObject(dc, static_cast<HGDIOBJ>(previousObject));
  if (systemBitmap) DeleteObject(static_cast<HGDIOBJ>(systemBitmap));
  if (dc) DeleteDC(dc);
  deviceContext = nullptr;
  systemBitmap = nullptr;
  previousObject = nullptr;
}

}  // namespace

RASTER_SysBitmap::RASTER_SysBitmap(int width, int height) {
  SetSize(width, height);
}

RASTER_SysBitmap::~RASTER_SysBitmap() {
  ReleaseSystemBitmap(mDeviceContext, mSystemBitmap, mPreviousObject);
}

bool RASTER_SysBitmap::SetSize(int width, int height) {
  if (width == mWidth && height == mHeight) return false;
  mWidth = width;
  mHeight = height;
  if (width > 0 && height > 0 && width <= mAllocatedWidth && height <= mAllocatedHeight && mPixels)
    return true;

  ReleaseSystemBitmap(mDeviceContext, mSystemBitmap, mPreviousObject);
  mPixels = nullptr;
  mAllocatedWidth = 0;
  mAllocatedHeight = 0;
  if (width <= 0 || height <= 0) {
    mWidth = 0;
    mHeight = 0;
    return false;
  }

  HDC dc = RASTER_BitmapBytes(width, height) > 0 ? CreateCompatibleDC(nullptr) : nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top row first, like every raster bitmap
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    mDeviceContext = dc;
    mSystemBitmap = bitmap;
    mPreviousObject = SelectObject(dc, bitmap);
    mPixels = static_cast<uint32_t*>(bits);
    mAllocatedWidth = width;
    mAllocatedHeight = height;
  } else {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    mWidth = 0;
    mHeight = 0;
  }
  return true;
}
