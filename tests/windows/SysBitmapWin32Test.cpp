// The Windows draw bitmap: GDI and the raster library must see the same pixels, in the raster layout
// (A << 24 | R << 16 | G << 8 | B, top row first), through every resize.
#include <gtest/gtest.h>
#include <windows.h>

#include "raster/RASTER_SysBitmap.h"

namespace {

uint32_t PixelAt(RASTER_SysBitmap& bitmap, int x, int y) {
  return bitmap.PixelMemory()[y * bitmap.RowSpan() + x];
}

TEST(SysBitmapWin32, GdiAndRasterShareTopDownPixels) {
  RASTER_SysBitmap bitmap(7, 5);
  ASSERT_NE(bitmap.PixelMemory(), nullptr);
  HDC dc = static_cast<HDC>(bitmap.DeviceContext());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(bitmap.RowSpan(), 7);

  // Raster writes, GDI reads (COLORREF is 0x00BBGGRR).
  bitmap.PixelMemory()[0] = 0xFF102030u;
  bitmap.PixelMemory()[4 * 7 + 6] = 0xFF405060u;
  GdiFlush();
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0x40, 0x50, 0x60));

  // GDI writes, raster reads: same row order, red in bits 16..23.
  RECT row = {0, 1, 7, 2};
  HBRUSH brush = CreateSolidBrush(RGB(0xAA, 0xBB, 0xCC));
  FillRect(dc, &row, brush);
  DeleteObject(brush);
  GdiFlush();
  EXPECT_EQ(PixelAt(bitmap, 3, 1) & 0xFFFFFFu, 0xAABBCCu);
  EXPECT_NE(PixelAt(bitmap, 3, 2) & 0xFFFFFFu, 0xAABBCCu);
}

TEST(SysBitmapWin32, ResizeKeepsLargerAllocationAndStaysBound) {
  RASTER_SysBitmap bitmap(40, 30);
  uint32_t* pixels = bitmap.PixelMemory();
  EXPECT_FALSE(bitmap.SetSize(40, 30));
  EXPECT_TRUE(bitmap.SetSize(20, 10));
  EXPECT_EQ(bitmap.PixelMemory(), pixels);
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Height(), 10);
  EXPECT_EQ(bitmap.RowSpan(), 40);

  EXPECT_TRUE(bitmap.SetSize(64, 48));
  ASSERT_NE(bitmap.PixelMemory(), nullptr);
  ASSERT_NE(bitmap.DeviceContext(), nullptr);
  EXPECT_EQ(bitmap.RowSpan(), 64);
  bitmap.PixelMemory()[47 * 64 + 63] = 0xFF010203u;
  GdiFlush();
  EXPECT_EQ(GetPixel(static_cast<HDC>(bitmap.DeviceContext()), 63, 47), RGB(1, 2, 3));
}

TEST(SysBitmapWin32, EmptyAndImpossibleSizesHoldNothing) {
  for (auto size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 4}, std::pair{1 << 20, 1 << 20}}) {
    RASTER_SysBitmap bitmap(size.first, size.second);
    EXPECT_EQ(bitmap.PixelMemory(), nullptr);
    EXPECT_EQ(bitmap.DeviceContext(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
  }
  RASTER_SysBitmap bitmap(8, 8);
  EXPECT_FALSE(bitmap.SetSize(0, 0));
  EXPECT_EQ(bitmap.PixelMemory(), nullptr);
  EXPECT_EQ(bitmap.DeviceContext(), nullptr);
}

}  // namespace
