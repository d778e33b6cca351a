// Windows form of the draw bitmap: a top-down 32-bit DIB section selected into a memory device context
// of its own, so GDI text drawing, BitBlt to the window and the raster library all work on one set of
// pixels. BI_RGB 32-bit DIB pixels are bytes B, G, R, x in memory, the raster library's layout.
#include <windows.h>

#include "raster/RASTER_SysBitmap.h"

void RASTER_SysBitmap::AllocateStorage(int width, int height) {
  HDC dc = CreateCompatibleDC(nullptr);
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
  } else {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
}

// Deselects and deletes the DIB section and its device context.
void RASTER_SysBitmap::ReleaseStorage() {
  HDC dc = static_cast<HDC>(mDeviceContext);
  if (dc && mPreviousObject) SelectObject(dc, static_cast<HGDIOBJ>(mPreviousObject));
  if (mSystemBitmap) DeleteObject(static_cast<HGDIOBJ>(mSystemBitmap));
  if (dc) DeleteDC(dc);
  mDeviceContext = nullptr;
  mSystemBitmap = nullptr;
  mPreviousObject = nullptr;
  mPixels = nullptr;
}
