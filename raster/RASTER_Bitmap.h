#pragma once

#include <cstdint>

// 32-bit bitmaps of the raster library. Every pixel is one uint32_t packed as
// A << 24 | R << 16 | G << 8 | B (bytes B, G, R, A in memory), not premultiplied; alpha 255 is opaque.

/// Abstract bitmap: geometry and pixel memory. Rows are stored top row first unless BottomUp() is true,
/// in which case row y lives at index Height() - 1 - y; every drawing operation honours that.
class RASTER_IBitmap {
 public:
  virtual ~RASTER_IBitmap() = default;

  /// Pointer to pixel (0, 0) in memory order; null when the bitmap holds no pixels.
  virtual uint32_t* PixelMemory() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// Pixels from one row to the next (>= Width()).
  virtual int RowSpan() const = 0;
  virtual bool BottomUp() const { return false; }
  /// Changes the size; true when the bitmap changed size. Pixel contents afterwards are unspecified.
  virtual bool SetSize(int width, int height) = 0;
  /// System drawing context bound to the pixels (an HDC on Windows); null where there is none.
  virtual void* DeviceContext() { return nullptr; }

  const uint32_t* PixelMemory() const { return const_cast<RASTER_IBitmap*>(this)->PixelMemory(); }
};

/// Bitmap in heap memory. Row span = width, never bottom-up. Growing keeps 25 % headroom and shrinking
/// keeps the allocation, so a bitmap resized back and forth stops reallocating. An allocation failure
/// leaves a valid 0 x 0 bitmap.
class RASTER_MemBitmap : public RASTER_IBitmap {
 public:
  RASTER_MemBitmap(int width = 0, int height = 0);
  ~RASTER_MemBitmap() override;
  RASTER_MemBitmap(const RASTER_MemBitmap&) = delete;
  RASTER_MemBitmap& operator=(const RASTER_MemBitmap&) = delete;

  uint32_t* PixelMemory() override { return mPixels; }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override { return mWidth; }
  bool SetSize(int width, int height) override;

  /// Bytes currently allocated (may exceed Width() * Height() * 4).
  int64_t AllocatedBytes() const { return mAllocatedBytes; }

 private:
  uint32_t* mPixels = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int64_t mAllocatedBytes = 0;
};

/// Byte size of a w x h bitmap, or -1 when it cannot be allocated on this machine (overflow, negative).
int64_t RASTER_BitmapBytes(int width, int height);
