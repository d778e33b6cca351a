#pragma once

#include "raster/RASTER_Bitmap.h"

/// The editor's draw bitmap: top-down 32-bit pixels that the window system can present directly.
/// On Windows the pixels are a DIB section selected into the bitmap's own memory device context, so
/// system text drawing and presenting work on the same pixels; elsewhere they are plain memory
/// (presented by the window layer, e.g. with XPutImage) and DeviceContext() is null.
/// Shrinking keeps the larger allocation (the row span stays the allocated width), so repeated
/// resizes do not reallocate. The storage has a form per platform, chosen in CMake.
class RASTER_SysBitmap : public RASTER_IBitmap {
 public:
  RASTER_SysBitmap(int width, int height);
  ~RASTER_SysBitmap() override;
  RASTER_SysBitmap(const RASTER_SysBitmap&) = delete;
  RASTER_SysBitmap& operator=(const RASTER_SysBitmap&) = delete;

  uint32_t* PixelMemory() override { return mPixels; }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override { return mAllocatedWidth; }
  bool SetSize(int width, int height) override;
  void* DeviceContext() override { return mDeviceContext; }

 private:
  // The platform's storage for width x height pixels (both positive): sets mPixels (and the handles) or
  // leaves them null when the system refuses.
  void AllocateStorage(int width, int height);
  // Frees the storage and nulls mPixels and the handles.
  void ReleaseStorage();

  int mWidth = 0;
  int mHeight = 0;
  uint32_t* mPixels = nullptr;  // owned by the system bitmap (Windows) or by this object
  int mAllocatedWidth = 0;
  int mAllocatedHeight = 0;
  // Window-system handles, opaque here: HDC, HBITMAP and the object previously selected into the DC
  // on Windows; unused by the plain-memory form.
  void* mDeviceContext = nullptr;
  [[maybe_unused]] void* mSystemBitmap = nullptr;
  [[maybe_unused]] void* mPreviousObject = nullptr;
};
