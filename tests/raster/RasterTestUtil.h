#pragma once

// Small helpers shared by the raster tests.

#include <cstdint>
#include <random>
#include <vector>

#include "raster/RASTER_Bitmap.h"

namespace raster_test {

/// A bitmap filled with reproducible random pixels.
inline void FillRandom(RASTER_IBitmap* b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < b->Height(); ++y) {
    for (int x = 0; x < b->Width(); ++x) b->PixelMemory()[y * b->RowSpan() + x] = rng();
  }
}

inline void Fill(RASTER_IBitmap* b, uint32_t value) {
  for (int y = 0; y < b->Height(); ++y) {
    for (int x = 0; x < b->Width(); ++x) b->PixelMemory()[y * b->RowSpan() + x] = value;
  }
}

inline uint32_t At(const RASTER_IBitmap& b, int x, int y) {
  return b.PixelMemory()[y * b.RowSpan() + x];
}

/// Largest difference of any channel between two pixels.
inline int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

/// Stores its rows bottom row first, as a Windows bottom-up DIB does.
class BottomUpBitmap : public RASTER_IBitmap {
 public:
  BottomUpBitmap(int w, int h) : mPixels(size_t(w) * h), mWidth(w), mHeight(h) {}
  uint32_t* PixelMemory() override { return mPixels.data(); }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override { return mWidth; }
  bool BottomUp() const override { return true; }
  bool SetSize(int, int) override { return false; }
  /// Pixel at logical (x, y).
  uint32_t Logical(int x, int y) const { return mPixels[size_t(mHeight - 1 - y) * mWidth + x]; }

 private:
  std::vector<uint32_t> mPixels;
  int mWidth, mHeight;
};

}  // namespace raster_test
